// The axi command-line tool: lists the boards the driver reports and explains result
// codes. It uses only the library's C interface.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "axi/axi.h"

namespace {

int ListBoards() {
  int count = 0;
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

int Explain(int code) {
  int length = 0;
  const char* text = AxiGetErrorString(&length, code);
  std::printf("%d: %s\n", code, text != nullptr ? text : "");
  return AXI_OK;
}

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
  int code = 0;
  auto* error = app.add_subcommand("error", "Explain a result code");
  error->add_option("code", code, "Result code")->required();
  error->callback([&] { std::exit(Report(Explain(code))); });
  CLI11_PARSE(app, argc, argv);
  return 0;
}
