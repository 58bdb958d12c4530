// `axi panel`: a live test panel in the browser, served by the tool itself.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board_catalogue.h"
#include "commands.h"
#include "interrupt.h"
#include "panel_server.h"
#include "tool_error.h"

namespace axitool {

namespace {

struct PanelOptions {
  std::string board;
  unsigned port = 0;
  std::string listen;
  bool open = false;
};

void OpenBrowser(const std::string& url) {
  // The URL is the tool's own (an address, a port and a hexadecimal token): safe to quote.
#ifdef _WIN32
  const std::string command = "start \"\" \"" + url + "\"";
#else
  // The trailing & lets the shell return at once, so the caller can go on to serve the page; the
  // status tested below is then the shell's, not that of xdg-open.
  const std::string command = "xdg-open '" + url + "' >/dev/null 2>&1 &";
#endif
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "axi: could not open a browser; open the URL above by hand\n");
  }
}

void RunPanel(const PanelOptions& o) {
  CatchInterrupts();
  panel::ServerOptions options;
  options.board = ResolveBoard(o.board);  // a wrong name is refused before serving
  options.address = o.listen.empty() ? "127.0.0.1" : o.listen;
  // Checked before the cast to unsigned short, which would turn 65536 into 0, the value that asks
  // for a free port.
  if (o.port > 65535) ThrowUsage("--port " + std::to_string(o.port) + ": ports are 0..65535");
  options.port = static_cast<unsigned short>(o.port);
  // The constructor already listens, so the URL with its final port can be printed and a browser
  // started before Run; early connections wait in the system's accept queue.
  panel::PanelServer server(options);
  if (!server.Loopback()) {
    std::fprintf(stderr,
                 "axi: warning: the panel listens on %s, which other machines can reach; "
                 "whoever has the URL can drive the outputs of %s\n",
                 options.address.c_str(), options.board.c_str());
  }
  std::printf("axi panel: %s\n", server.Url().c_str());
  // Run blocks, and stdout is usually fully buffered when it is not a terminal, so without the
  // flush a program reading the URL through a pipe could wait until the panel ends.
  std::fflush(stdout);
  if (o.open) OpenBrowser(server.Url());
  server.Run([] { return Interrupted(); });
}

}  // namespace

void AddPanelCommand(CLI::App& app) {
  // Static because CLI11 keeps references to these fields, and the callback reads them after this
  // function has returned.
  static PanelOptions o;
  auto* command = app.add_subcommand(
      "panel",
      "Serve a live test panel in the browser: analog input, analog output, digital ports, "
      "counters, recording (Ctrl-C ends it and leaves the board idle)");
  command->add_option("-b,--board", o.board, "Board the page opens first (default: the first)");
  command->add_option("--port", o.port, "TCP port (0: a free one)")->capture_default_str();
  command->add_option("--listen", o.listen,
                      "Address to listen on instead of 127.0.0.1; another than loopback lets "
                      "other machines reach the panel (a warning says so)");
  command->add_flag("--open", o.open, "Open the page in the default browser as well");
  command->callback([] { RunPanel(o); });
}

}  // namespace axitool
