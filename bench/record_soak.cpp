// Recording soak: 16 channels at 500 kHz recorded to HDF5 by the tool's recorder, with a
// flush every second, for a chosen time (10 minutes by default). Before it, in the same
// process, the library's read rate of the same run to a reader that discards the samples:
// the reference the write rate is printed beside. Every sample of channel 0 (a ramp of
// raw codes) is checked on its way to the file, the file's count against the scans read,
// and the resident memory is printed at the start, every --report seconds and at the end.
// Not a test: run it by hand (README, "Soak run").
//
//   build/linux/bin/bench_record_soak [--seconds 600] [--reference 10] [--report 30]
//                                     [--folder /tmp] [--part 60] [--keep]
//
// The recording is split into parts of --part seconds, each removed once the next one
// has begun (unless --keep), so a long run needs the room of two parts only (3.8 GB per
// minute). Exits 1 when a sample was wrong or missing, a part came up short, or the
// write rate fell below 0.95 of the read rate.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "analog_input_run.h"
#include "recorder.h"
#include "run_support.h"
#include "tool_error.h"
#include "vxsim.h"

namespace {

using namespace axitool;
using Clock = std::chrono::steady_clock;

constexpr const char* kDescription = R"({
  "clock": "realtime", "speed": 1,
  "boards": [ { "name": "SOAK", "subsystems": [
    { "type": 0, "element": 0, "channels": 16, "resolution": 16, "range": [-10, 10],
      "clock": { "base": 20000000, "min": 1, "max": 1000000 },
      "signals": { "default": { "shape": "ramp", "start": 0, "step": 1 } } } ] } ]
})";
constexpr double kRate = 500000.0;
constexpr unsigned kChannels = 16;

struct Options {
  double seconds = 600.0;
  double reference = 10.0;
  double report = 30.0;
  double part = 60.0;
  std::string folder = "/tmp";
  bool keep = false;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--keep") {
      o.keep = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (name == "--folder") {
      o.folder = value;
    } else if (name == "--seconds") {
      o.seconds = std::atof(value.c_str());
    } else if (name == "--reference") {
      o.reference = std::atof(value.c_str());
    } else if (name == "--report") {
      o.report = std::atof(value.c_str());
    } else if (name == "--part") {
      o.part = std::atof(value.c_str());
    } else {
      return false;
    }
  }
  return o.seconds > 0.0 && o.reference > 0.0 && o.report > 0.0 && o.part > 0.0;
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double VoltsOfCode(double code) {
  return code / 65536.0 * 20.0 - 10.0;
}

AnalogInputSettings Settings(double seconds) {
  AnalogInputSettings s;
  s.board = "SOAK";
  for (unsigned c = 0; c < kChannels; ++c) s.channels.push_back(static_cast<int>(c));
  s.rate = kRate;
  s.scans = static_cast<uint64_t>(seconds * kRate);
  return s;
}

struct Measured {
  double seconds = 0.0;
  uint64_t scans = 0;
  uint64_t wrong = 0;  // samples of channel 0 off the ramp
  unsigned overruns = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: %s [--seconds 600] [--reference 10] [--report 30] [--folder /tmp] "
                 "[--part 60] [--keep]\n",
                 argv[0]);
    return 2;
  }
  if (vxSimLoadConfig(kDescription) != 0) {
    std::fprintf(stderr, "board refused: %s\n", vxSimLastError());
    return 1;
  }
  try {
    // The reference: the same run read by a reader that discards the samples.
    Measured reference;
    {
      AnalogInputRun run(Settings(o.reference));
      const Clock::time_point start = Clock::now();
      const AnalogInputResult r = run.Run([](const SampleBlock&) {}, nullptr, [] { return false; });
      reference.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      reference.scans = r.scans;
    }
    const double readRate = reference.scans * kChannels / reference.seconds;
    std::printf("library read rate: %.0f samples/s (%.1f s, %llu scans of %u channels)\n", readRate,
                reference.seconds, static_cast<unsigned long long>(reference.scans), kChannels);

    RecordSettings record;
    record.output = o.folder + "/axi-record-soak.h5";
    record.overwrite = true;
    record.flushSeconds = 1.0;
    record.splitSeconds = o.part;
    Recorder recorder(record, {});
    AnalogInputRun run(Settings(o.seconds));
    RunInfo info;
    info.board = "SOAK";
    info.subsystem = "analog input 0";
    info.channels = Settings(1).channels;
    for (int c : info.channels) info.channelNames.push_back("ai" + std::to_string(c));
    info.channelBoards.assign(info.channels.size(), "SOAK");
    info.rate = run.Rate();
    info.rangeMin = -10.0;
    info.rangeMax = 10.0;
    info.resolution = 16;
    info.startSeconds = UnixSecondsNow();
    recorder.Begin(info);

    Measured m;
    double longestWrite = 0.0;  // seconds the recorder held the reads up at most
    long startKb = 0, peakKb = 0;
    unsigned removed = 0;
    uint64_t shortParts = 0;
    const uint64_t partScans = static_cast<uint64_t>(o.part * kRate);
    const auto removeClosedParts = [&](bool all) {
      if (o.keep) return;
      // A part is closed once the next one exists (or the run has ended).
      while (true) {
        const std::string part = PartPath(record.output, removed + 1);
        if (!std::filesystem::exists(part)) return;
        if (!all && !std::filesystem::exists(PartPath(record.output, removed + 2))) return;
        // A full part of doubles is at least its samples' bytes.
        const bool last = all && !std::filesystem::exists(PartPath(record.output, removed + 2));
        if (!last && std::filesystem::file_size(part) < partScans * kChannels * sizeof(double)) {
          ++shortParts;
        }
        std::filesystem::remove(part);
        ++removed;
      }
    };
    const Clock::time_point start = Clock::now();
    Clock::time_point lastReport = start;
    const AnalogInputResult r = run.Run(
        [&](const SampleBlock& block) {
          for (unsigned s = 0; s < block.scans; ++s) {
            const double expected = VoltsOfCode(static_cast<double>((block.firstScan + s) % 65536));
            m.wrong += block.Value(0, s) != expected;
          }
          const Clock::time_point before = Clock::now();
          recorder.Write(block);
          longestWrite = std::max(
              longestWrite, std::chrono::duration<double>(Clock::now() - before).count());
        },
        [&](uint64_t scans, double elapsed, unsigned overruns) {
          recorder.Poll();
          const Clock::time_point now = Clock::now();
          if (startKb == 0 && elapsed >= 2.0) startKb = ResidentKb();
          peakKb = std::max(peakKb, ResidentKb());
          if (std::chrono::duration<double>(now - lastReport).count() >= o.report) {
            lastReport = now;
            removeClosedParts(false);
            std::printf("%6.0f s  %llu scans  %.0f samples/s  resident %ld KB  %u overruns\n",
                        elapsed, static_cast<unsigned long long>(scans),
                        scans * kChannels / elapsed, ResidentKb(), overruns);
            std::fflush(stdout);
          }
        },
        [&] { return recorder.Failed(); });
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long endKb = ResidentKb();
    recorder.End();
    removeClosedParts(true);
    m.scans = r.scans;
    m.overruns = r.overruns;
    const double writeRate = recorder.Scans() * kChannels / m.seconds;
    const bool complete =
        recorder.Scans() == Settings(o.seconds).scans && r.scans == recorder.Scans();
    std::printf(
        "recorded %.0f s: %llu scans of %u channels written (%s), %llu wrong samples, %u "
        "overruns, %llu short parts\n",
        m.seconds, static_cast<unsigned long long>(recorder.Scans()), kChannels,
        complete ? "all of them" : "SOME MISSING", static_cast<unsigned long long>(m.wrong),
        m.overruns, static_cast<unsigned long long>(shortParts));
    std::printf("write rate: %.0f samples/s beside the library's read rate %.0f samples/s: %.3f\n",
                writeRate, readRate, writeRate / readRate);
    std::printf("resident memory: %ld KB at 2 s, %ld KB at the end, %ld KB at most\n", startKb,
                endKb, peakKb);
    std::printf("longest write of one block (a part's close included): %.3f s\n", longestWrite);
    const bool ok = complete && m.wrong == 0 && m.overruns == 0 && shortParts == 0 &&
                    writeRate >= 0.95 * readRate;
    return ok ? 0 : 1;
  } catch (const ToolError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
