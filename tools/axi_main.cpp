// The axi command-line tool: lists the boards the driver reports and explains result
// codes. It uses only the library's C interface.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "axi/axi.h"

namespace {

int ListBoards() {
  int count = 0;
  // Index 0 with no text buffer asks for the count alone; the names themselves are numbered from
  // 1.
  int result = AxiGetBoardNames(&count, 0, nullptr);
  if (result != AXI_OK) return result;
  std::printf("%d board(s)\n", count);
  for (int index = 1; index <= count; ++index) {
    char name[AXI_TEXT_SIZE] = {};
    result = AxiGetBoardNames(&count, index, name);
    if (result != AXI_OK) return result;
    std::printf("  %d: %s\n", index, name);
  }
  return AXI_OK;
}

struct AcquireOptions {
  std::string board = "SIM0";
  std::string channels = "0:3";
  unsigned samples = 20;
  double rate = 0.0;  // 0: one value per channel at a time, as fast as the board answers
  double timeout = 5.0;
};

// Acquires samples on an analog-input task and prints them as CSV, one row per scan.
int Acquire(const AcquireOptions& options) {
  int task = 0;
  int result =
      AxiCreateTask(&task, options.board.c_str(), AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED);
  // Nothing is open yet, so this may return at once. From here on a failure is kept in result and
  // skips the later steps, but still reaches the stop and close at the end.
  if (result != AXI_OK) return result;
  int channelCount = 0;
  result = AxiSelectChannels(&channelCount, &task, options.channels.c_str(), 1, -10.0, 10.0);
  if (result == AXI_OK && options.rate > 0.0) {
    double actualRate = 0.0;
    result = AxiSetTiming(&actualRate, &task, 1, options.samples, options.rate, 0, 4, 0);
    // Goes to stderr so that stdout holds nothing but CSV.
    if (result == AXI_OK) std::fprintf(stderr, "clock: %g Hz\n", actualRate);
  }
  std::vector<double> data;
  // The read takes both counts by address and may change them, so the loops below use the returned
  // values.
  unsigned samples = options.samples;
  unsigned channels = static_cast<unsigned>(channelCount);
  if (result == AXI_OK) {
    data.resize(static_cast<size_t>(samples) * channels);
    unsigned size = static_cast<unsigned>(data.size());
    result = AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, options.timeout, 0);
  }
  if (result == AXI_OK) {
    std::printf("scan");
    for (unsigned c = 0; c < channels; ++c) std::printf(",channel %u", c);
    std::printf("\n");
    // A channel's samples are spaced by the count asked for, not the one returned: if 15 of 20
    // samples arrive, channel 1 still starts at value 20, which is why the index uses
    // options.samples.
    for (unsigned s = 0; s < samples; ++s) {
      std::printf("%u", s);
      // Channel-major: all samples of a channel follow each other.
      for (unsigned c = 0; c < channels; ++c) std::printf(",%.6f", data[c * options.samples + s]);
      std::printf("\n");
    }
  }
  // The results of these two calls are ignored, so the caller gets the first failure of the
  // acquisition.
  AxiSubsystemStop(&task, 1);
  AxiCloseTask(&task);
  return result;
}

// Explaining a code succeeds whatever the code means, so the exit status is 0 even for an error
// code.
int Explain(int code) {
  int length = 0;
  const char* text = AxiGetErrorString(&length, code);
  std::printf("%d: %s\n", code, text != nullptr ? text : "");
  return AXI_OK;
}

// Turns a library result into the process exit status: 0 for AXI_OK, 1 for every other code.
int Report(int result) {
  if (result == AXI_OK) return 0;
  int length = 0;
  const char* text = AxiGetErrorString(&length, result);
  std::fprintf(stderr, "axi: error %d: %s\n", result, text != nullptr ? text : "");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"axi: data acquisition on the boards of the board driver"};
  app.require_subcommand(1);
  app.add_subcommand("boards", "List the installed boards")->callback([] {
    std::exit(Report(ListBoards()));
  });
  AcquireOptions acquire;
  auto* acquireCommand = app.add_subcommand("acquire", "Acquire analog input and print CSV");
  acquireCommand->add_option("--board", acquire.board, "Board name");
  acquireCommand->add_option("--channels", acquire.channels, "Channel list, e.g. 0:3,8");
  acquireCommand->add_option("--samples", acquire.samples, "Samples per channel");
  acquireCommand->add_option("--rate", acquire.rate, "Clock rate in Hz (0: single values)");
  acquireCommand->add_option("--timeout", acquire.timeout, "Time-out in seconds");
  acquireCommand->callback([&] { std::exit(Report(Acquire(acquire))); });
  int code = 0;
  auto* error = app.add_subcommand("error", "Explain a result code");
  error->add_option("code", code, "Result code")->required();
  error->callback([&] { std::exit(Report(Explain(code))); });
  // The callbacks run inside this macro and leave through std::exit, so a subcommand that ran does
  // not get to the final return.
  CLI11_PARSE(app, argc, argv);
  return 0;
}
