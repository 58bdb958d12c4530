// The panel under load: 16 channels at 500 kHz acquired while a WebSocket client (in
// place of a page) takes every envelope frame. Prints, from one run, the library's read
// cost per sample beside the panel's own cost per sample (decimation, frame encoding and
// the server thread's work of sending), the frames a second the client got, and how long
// a sample waited from its arrival until the frame holding it left the server. Not a
// test: run it by hand (README, "Benchmarks").
//
//   build/linux/bin/bench_panel [--seconds 10] [--channels 16] [--rate 500000]
//
// Exits 1 when a sample was lost (a gap the library reported, a bin missing between
// frames, or fewer scans than the clock made), fewer than 20 frames a second arrived, or
// the panel's cost passed 1 ns a sample.
#include <pthread.h>
#include <time.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "envelope.h"
#include "panel_metrics.h"
#include "panel_server.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// At the defaults the load is 16 x 500000 = 8 million samples a second, kept up for ten measured
// seconds after the warm-up.
struct Options {
  double seconds = 10.0;
  unsigned channels = 16;
  double rate = 500000.0;
};

// Takes the arguments as name and value pairs and stops at the first unknown name. A value that is
// not a number becomes 0 through atof, which the range checks at the end then refuse.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const double value = std::atof(argv[i + 1]);
    if (name == "--seconds") {
      o.seconds = value;
    } else if (name == "--channels") {
      o.channels = static_cast<unsigned>(value);
    } else if (name == "--rate") {
      o.rate = value;
    } else {
      return false;
    }
  }
  // An odd argc means every name had its value, since argv[0] is counted too. A lone "--seconds"
  // gives argc 2: the loop never runs and this test refuses it.
  return argc % 2 == 1 && o.seconds > 0 && o.channels >= 1 && o.channels <= 16 && o.rate > 0;
}

// CPU time the thread has used, not wall time, so its waits cost nothing. The thread must not be
// joined yet, as its handle is needed to find the clock. Gives 0 when there is no such clock.
double ThreadCpuSeconds(std::thread& thread) {
  clockid_t clock;
  if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0) return 0.0;
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Copies the field out instead of casting the pointer, because a field inside a message need not
// be aligned for T. The caller must know that sizeof(T) bytes are there, and they are taken in the
// host's byte order.
template <typename T>
T Get(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Running totals at one moment. The per-sample costs, frame rate and mean latency come from the
// difference of two of these, which keeps the warm-up out of them.
struct Snapshot {
  uint64_t samples, readNs, decimateNs, sendNs, frames, latencySum, gaps;
  double serverCpu;
  Clock::time_point when;
};

// Reads the counters one after another while the server goes on working, so they belong to
// slightly different instants.
Snapshot Take(std::thread& server) {
  axitool::panel::PanelMetrics& m = axitool::panel::Metrics();
  return {m.samples,   m.readNs,       m.decimateNs, m.sendNs,
          m.frames,    m.latencyNsSum, m.gaps,       ThreadCpuSeconds(server),
          Clock::now()};
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: bench_panel [--seconds S] [--channels 1..16] [--rate HZ]\n");
    return 2;
  }
  axitool::panel::PanelServer server(axitool::panel::ServerOptions{});
  std::thread serverThread([&] { server.Run(nullptr); });
  const std::string port = std::to_string(server.Port());

  net::io_context io;
  net::ip::tcp::resolver resolver(io);
  websocket::stream<beast::tcp_stream> ws(io);
  beast::get_lowest_layer(ws).connect(*resolver.resolve("127.0.0.1", port).begin());
  // Has to be set before the handshake, since the decorator edits the upgrade request that the
  // handshake sends.
  ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
    request.set(beast::http::field::origin, "http://127.0.0.1:" + port);
  }));
  ws.handshake("127.0.0.1:" + port, "/ws?token=" + server.Token());
  ws.write(net::buffer(std::string(R"({"cmd":"hello"})")));
  nlohmann::json start = {{"cmd", "ai.start"}, {"rangeMin", -10.0}, {"rangeMax", 10.0},
                          {"gain", 1},         {"rate", o.rate},    {"window", 1.0}};
  start["channels"] = nlohmann::json::array();
  for (unsigned c = 0; c < o.channels; ++c) start["channels"].push_back(c);

  beast::flat_buffer buffer;
  bool started = false, failed = false;
  uint64_t frames = 0, missingBins = 0, lastScans = 0;
  // Never compared as it stands: scansPerBin starts at 0, so the first frame with a real bin width
  // sets nextBin to its own first bin.
  double nextBin = -1.0;
  unsigned scansPerBin = 0;
  Snapshot begin{}, end{};
  Clock::time_point stopAt{};
  const double warmUp = 1.0;  // the first second is left out of the figures
  bool measuring = false;
  for (;;) {
    // A read appends to the buffer, so without this the pointer below would still show the oldest
    // message.
    buffer.clear();
    ws.read(buffer);
    const auto* bytes = static_cast<const unsigned char*>(buffer.data().data());
    if (!ws.got_binary()) {
      const nlohmann::json m = nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
      // The run is asked for only once the server has described a board, and a repeated board
      // message does not start it again.
      if (m["type"] == "board" && !started) {
        ws.write(net::buffer(start.dump()));
        started = true;
      } else if (m["type"] == "error") {
        std::printf("error shown: %s\n", m["text"].get<std::string>().c_str());
        failed = true;
      } else if (m["type"] == "ai" && m["state"] == "stopped") {
        break;
      }
      continue;
    }
    ++frames;
    const uint32_t bins = Get<uint32_t>(bytes + 8);
    const uint32_t spb = Get<uint32_t>(bytes + 12);
    const double first = Get<double>(bytes + 16);
    lastScans = static_cast<uint64_t>(Get<double>(bytes + 32));
    // Bin numbers count in units of the bin width, so after a change of width the old expectation
    // means nothing and the count starts afresh.
    if (spb != scansPerBin) {
      scansPerBin = spb;
      nextBin = first;
    }
    // With first 100 and 20 bins the next frame should begin at 120; if it begins at 123, three
    // bins are missing. A frame without bins leaves the expectation alone.
    if (bins > 0) {
      if (first != nextBin) missingBins += static_cast<uint64_t>(first - nextBin);
      nextBin = first + bins;
    }
    const Clock::time_point now = Clock::now();
    // The warm-up is counted in scans, not in time: 500000 of them at the default rate.
    if (!measuring && lastScans >= static_cast<uint64_t>(o.rate * warmUp)) {
      measuring = true;
      begin = Take(serverThread);
      stopAt = now + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(o.seconds));
      frames = 0;
    } else if (measuring && now >= stopAt && stopAt != Clock::time_point{}) {
      // Taken before the stop is sent, so the cost of shutting down stays out of the figures, and
      // while the server thread can still be asked for its CPU time.
      end = Take(serverThread);
      stopAt = Clock::time_point{};
      ws.write(net::buffer(std::string(R"({"cmd":"ai.stop"})")));
    }
  }
  const uint64_t framesMeasured = end.frames - begin.frames;
  ws.close(websocket::close_code::normal);
  server.Stop();
  serverThread.join();

  const double seconds = std::chrono::duration<double>(end.when - begin.when).count();
  const double samples = static_cast<double>(end.samples - begin.samples);
  const double readNs = static_cast<double>(end.readNs - begin.readNs) / samples;
  const double decimateNs = static_cast<double>(end.decimateNs - begin.decimateNs) / samples;
  // For example, 0.04 s of CPU over 80 million samples is 0.5 ns a sample.
  const double serverNs = (end.serverCpu - begin.serverCpu) * 1e9 / samples;
  // The sending time is not added, because it is already part of the server thread's share.
  const double panelNs = decimateNs + serverNs;
  const double fps = static_cast<double>(framesMeasured) / seconds;
  const double latencyMs = static_cast<double>(end.latencySum - begin.latencySum) /
                           static_cast<double>(framesMeasured) / 1e6;
  // A maximum cannot be taken as a difference, so this one covers the whole run, warm-up included,
  // as do the gaps below.
  const double maxLatencyMs = static_cast<double>(axitool::panel::Metrics().latencyNsMax) / 1e6;
  const double expected = o.rate * seconds * o.channels;
  const uint64_t gaps = axitool::panel::Metrics().gaps;

  std::printf("panel bench: %u channels at %.0f Hz for %.2f s (after %.0f s of warm-up)\n",
              o.channels, o.rate, seconds, warmUp);
  std::printf("  samples acquired       %.0f (the clock made %.0f: %.4f of them)\n", samples,
              expected, samples / expected);
  std::printf("  gaps reported          %llu, bins missing between frames %llu\n",
              static_cast<unsigned long long>(gaps), static_cast<unsigned long long>(missingBins));
  std::printf("  library read           %.3f ns/sample (reference)\n", readNs);
  std::printf(
      "  panel's own work       %.3f ns/sample = decimation and encoding %.3f + server "
      "thread %.3f\n",
      panelNs, decimateNs, serverNs);
  std::printf(
      "  of which frames sent   %.3f ns/sample (the server thread's time in writing them)\n",
      static_cast<double>(end.sendNs - begin.sendNs) / samples);
  std::printf("  frames to the client   %.1f /s, %.1f scans per bin\n", fps,
              static_cast<double>(scansPerBin));
  std::printf("  arrival to frame gone  %.2f ms mean, %.2f ms at most (frame period 40 ms)\n",
              latencyMs, maxLatencyMs);
  // One gap or missing bin is enough to fail, while the sample count has 2% of slack: of 80
  // million expected, fewer than 78.4 million count as a loss.
  const bool lost = gaps > 0 || missingBins > 0 || samples < 0.98 * expected;
  if (lost) std::printf("FAIL: samples were lost\n");
  if (fps < 20.0) std::printf("FAIL: fewer than 20 frames a second\n");
  if (panelNs > 1.0) std::printf("FAIL: the panel's cost is above 1 ns a sample\n");
  // An error message from the server also fails the run, even when all the figures are good.
  return lost || failed || fps < 20.0 || panelNs > 1.0 ? 1 : 0;
}
