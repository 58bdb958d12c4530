// Soak run: continuous analog input at the board's top rate for a chosen time, every
// channel a ramp of raw codes, every sample checked. Every few seconds it prints the
// samples checked so far, the gaps (a sample that does not follow its predecessor), the
// failed reads, the resident memory and the process's threads, so a leak or a slow drift
// shows over a long run. Not a test: run it by hand (README, "Soak run").
//
//   build/linux/bin/bench_soak [--seconds 60] [--channels 4] [--rate HZ] [--report 5]
//
// The rate defaults to the highest clock the subsystem reports. Exits 1 when any sample
// was wrong or missing or a read failed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "axi/axi.h"
#include "vxsim.h"

namespace {

struct Options {
  double seconds = 60.0;
  unsigned channels = 4;
  double rate = 0.0;  // 0: the board's top rate
  double report = 5.0;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const double value = std::atof(argv[++i]);
    if (name == "--seconds") {
      options.seconds = value;
    } else if (name == "--channels") {
      options.channels = static_cast<unsigned>(value);
    } else if (name == "--rate") {
      options.rate = value;
    } else if (name == "--report") {
      options.report = value;
    } else {
      return false;
    }
  }
  return options.seconds > 0.0 && options.channels >= 1 && options.channels <= 16 &&
         options.report > 0.0;
}

// One 16-bit board on the real-time clock; channel c counts from c * 4096, one code per
// scan, wrapping at 2^16.
std::string Description(unsigned channels) {
  std::string signals;
  for (unsigned c = 0; c < channels; ++c) {
    if (c > 0) signals += ", ";
    signals += "\"" + std::to_string(c) +
               "\": { \"shape\": \"ramp\", \"start\": " + std::to_string(c * 4096) +
               ", \"step\": 1 }";
  }
  return R"({ "clock": "realtime", "boards": [ { "name": "SOAK", "subsystems": [
    { "type": 0, "element": 0, "channels": 16, "resolution": 16, "encoding": 200,
      "signals": { )" +
         signals + " } } ] } ] }";
}

// A field of /proc/self/status ("VmRSS", "Threads") as its first number.
long StatusField(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

struct Tally {
  unsigned long long samples = 0;
  unsigned long long gaps = 0;
  unsigned long long failedReads = 0;
};

void Report(double elapsed, const Tally& tally) {
  std::printf(
      "%8.1f s  %14llu samples checked  %6llu gaps  %4llu failed reads  %8.1f MB RSS"
      "  %3ld threads\n",
      elapsed, tally.samples, tally.gaps, tally.failedReads,
      static_cast<double>(StatusField("VmRSS")) / 1024.0, StatusField("Threads"));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--seconds S] [--channels 1..16] [--rate HZ] [--report S]\n",
                 argv[0]);
    return 2;
  }
  if (vxSimLoadConfig(Description(options.channels).c_str()) != 0) {
    std::fprintf(stderr, "board refused: %s\n", vxSimLastError());
    return 2;
  }

  int task = 0;
  int code = AxiCreateTask(&task, "SOAK", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED);
  const std::string list = "0:" + std::to_string(options.channels - 1);
  int count = 0;
  if (code == 0) code = AxiSelectChannels(&count, &task, list.c_str(), 1, -10.0, 10.0);
  if (code == 0) code = AxiSelectRawFormat(&task, 1);
  double top = 0.0, lowest = 0.0, largest = 0.0, smallest = 0.0, base = 0.0;
  unsigned char flags[3] = {0, 0, 0};
  if (code == 0) {
    code = AxiClockProperties(&task, &top, &lowest, &largest, &smallest, &base, &flags[0],
                              &flags[1], &flags[2]);
  }
  const double requested = options.rate > 0.0 ? options.rate : top;
  // Buffers of 20 ms, eight of them: 160 ms of slack for the reader.
  const unsigned scansPerBuffer =
      requested / 50.0 >= 1.0 ? static_cast<unsigned>(requested / 50.0) : 1u;
  double rate = 0.0;
  if (code == 0) code = AxiSetTiming(&rate, &task, 1, scansPerBuffer, requested, 0, 8, 0);
  if (code == 0) code = AxiSubsystemStart(&task);
  if (code != 0) {
    int length = 0;
    std::fprintf(stderr, "set-up failed: %d %s\n", code, AxiGetErrorString(&length, code));
    return 2;
  }
  std::printf("soak: %u channels at %.0f Hz (%.0f samples/s), %u scans per buffer, %.0f s\n",
              options.channels, rate, rate * options.channels, scansPerBuffer, options.seconds);

  const unsigned n = options.channels;
  std::vector<double> data(static_cast<size_t>(scansPerBuffer) * n);
  // Next code of each channel: every run starts its ramps again.
  std::vector<long> firstCodes(n);
  for (unsigned c = 0; c < n; ++c) firstCodes[c] = static_cast<long>(c) * 4096;
  std::vector<long> expected = firstCodes;
  Tally tally;
  const auto begun = std::chrono::steady_clock::now();
  double nextReport = options.report;
  for (;;) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    if (elapsed >= nextReport) {
      Report(elapsed, tally);
      nextReport += options.report;
    }
    if (elapsed >= options.seconds) break;

    unsigned size = static_cast<unsigned>(data.size());
    unsigned samples = scansPerBuffer;
    unsigned channels = n;
    code = AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, 2.0, 0);
    if (code != 0) {
      int length = 0;
      std::printf("read failed: %d %s; restarting the acquisition\n", code,
                  AxiGetErrorString(&length, code));
      ++tally.failedReads;
      AxiSubsystemStop(&task, 0);
      if (AxiSubsystemStart(&task) != 0) break;
      expected = firstCodes;
      continue;
    }
    for (unsigned c = 0; c < n; ++c) {
      const double* channel = &data[static_cast<size_t>(c) * scansPerBuffer];
      for (unsigned s = 0; s < samples; ++s) {
        const long value = static_cast<long>(channel[s]);
        if (value != expected[c]) ++tally.gaps;
        expected[c] = (value + 1) % 65536;
      }
    }
    tally.samples += static_cast<unsigned long long>(samples) * n;
  }

  AxiSubsystemStop(&task, 0);
  AxiCloseTask(&task);
  unsigned boards = 0, subsystems = 0, buffers = 0, lists = 0;
  vxSimLiveObjects(&boards, &subsystems, &buffers, &lists);
  std::printf(
      "done: %llu samples checked, %llu gaps, %llu failed reads; left open: %u boards, "
      "%u subsystems, %u buffers\n",
      tally.samples, tally.gaps, tally.failedReads, boards, subsystems, buffers);
  return tally.gaps == 0 && tally.failedReads == 0 && boards + subsystems + buffers == 0 ? 0 : 1;
}
