// The panel's HTTP and WebSocket server (Boost.Beast on one thread): the page at "/", the
// page's WebSocket at "/ws", both only with the run's access token; WebSockets only from
// the panel's own origin. Each WebSocket gets a session of its own.
#ifndef AXI_TOOL_PANEL_PANEL_SERVER_H
#define AXI_TOOL_PANEL_PANEL_SERVER_H

#include <functional>
#include <memory>
#include <string>

namespace axitool::panel {

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 0;  // 0: a free port
  std::string board;        // the board the page opens first; empty: the first board
};

class PanelServer {
 public:
  // Binds the address; a usage error when it is no address or cannot be bound.
  explicit PanelServer(const ServerOptions& options);
  ~PanelServer();
  PanelServer(const PanelServer&) = delete;
  PanelServer& operator=(const PanelServer&) = delete;

  unsigned short Port() const;
  const std::string& Token() const;
  bool Loopback() const;  // bound to a loopback address only
  std::string Url() const;

  // Serves until Stop() is called or `stopRequested` (looked at every 50 ms) says so, then
  // ends every session: their runs stop and the board is left idle.
  void Run(const std::function<bool()>& stopRequested);
  void Stop();  // from any thread

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace axitool::panel

#endif
