/*
 * Serves the panel's page over HTTP and its commands and data over WebSockets, on the one thread
 * that calls Run. A socket goes from Accept through Serve to OnRequest, which checks host and
 * token, then either replies or hands the socket to a WsConnection. After the handshake the
 * connection creates a PanelSession, feeds it text messages and writes its own queue to the page.
 * Task threads reach that queue through ConnectionOutbox, which posts to the connection's
 * executor. The connection list has no lock and Run closes connections directly, so both rely on
 * that single thread.
 */
#include "panel_server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <utility>
#include <vector>

#include "access_token.h"
#include "messages.h"
#include "page.h"
#include "panel_metrics.h"
#include "panel_session.h"
#include "tool_error.h"

namespace axitool::panel {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 8192;
constexpr std::size_t kBodyLimit = 4096;
constexpr std::size_t kMessageLimit = 4096;  // a page's command is a few hundred bytes
constexpr std::size_t kMaxQueuedMessages = 4096;
constexpr auto kPollPeriod = std::chrono::milliseconds(50);

uint64_t Nanoseconds(Clock::duration d) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// The host of a Host header must be an address or "localhost", so a name that a foreign
// site points at this machine (DNS rebinding) is not served; the port must be ours.
bool HostAllowed(beast::string_view host, unsigned short port) {
  std::string text(host);
  std::string name, portText;
  // Splits "[::1]:8080" into ::1 and 8080; an IPv6 address has colons of its own, so the bracket
  // marks its end. "localhost:8080" takes the other branch. A Host without a port leaves portText
  // empty and is refused.
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = text.substr(1, close - 1);
    if (close + 1 < text.size() && text[close + 1] == ':') portText = text.substr(close + 2);
  } else {
    const std::size_t colon = text.rfind(':');
    name = text.substr(0, colon);
    if (colon != std::string::npos) portText = text.substr(colon + 1);
  }
  if (portText != std::to_string(port)) return false;
  if (name == "localhost") return true;
  boost::system::error_code ec;
  net::ip::make_address(name, ec);
  return !ec;
}

struct Outgoing {
  std::shared_ptr<std::vector<unsigned char>> bytes;
  bool binary = false;
  bool frame = false;
  Clock::time_point oldest{};
};

class WsConnection;

// What the task threads send through: posted to the server's thread, to a connection that
// may have gone meanwhile.
class ConnectionOutbox : public Outbox {
 public:
  ConnectionOutbox(net::any_io_executor executor, std::weak_ptr<WsConnection> connection)
      : executor_(std::move(executor)), connection_(std::move(connection)) {}
  void SendText(std::string text) override;
  bool FrameInFlight() override { return inFlight_; }
  void SendFrame(std::vector<unsigned char>& frame, Clock::time_point oldest) override;
  void FrameLeft() { inFlight_ = false; }

 private:
  net::any_io_executor executor_;
  // Weak because the connection owns this outbox: a shared pointer back would form a cycle, and
  // neither would be freed.
  std::weak_ptr<WsConnection> connection_;
  std::atomic<bool> inFlight_{false};
};

// Each pending asynchronous call holds self, so the object lives while a read, write or close is
// outstanding; the server's list keeps only weak pointers. Once closing_ is set, Queue drops
// whatever posted handlers still bring.
class WsConnection : public std::enable_shared_from_this<WsConnection> {
 public:
  WsConnection(beast::tcp_stream stream, std::string board)
      : ws_(std::move(stream)), board_(std::move(board)) {}

  void Accept(http::request<http::string_body> request) {
    request_ = std::move(request);  // the handshake reads it until it completes
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.auto_fragment(false);  // one frame a message: one write each
    // Serve left a 30 second deadline on this stream, which would cut the WebSocket off; the
    // timeouts set on ws_ take its place.
    beast::get_lowest_layer(ws_).expires_never();
    // weak_from_this gives a usable pointer only once a shared_ptr owns the object, so the outbox
    // is made here and not in the constructor.
    outbox_ = std::make_shared<ConnectionOutbox>(ws_.get_executor(), weak_from_this());
    ws_.async_accept(request_, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->session_ = std::make_unique<PanelSession>(*self->outbox_, self->board_);
      self->Read();
    });
  }

  void Queue(Outgoing message) {
    if (closing_) return;
    if (queue_.size() >= kMaxQueuedMessages) {
      Close(websocket::close_code::policy_error, "the page does not keep up with the panel");
      return;
    }
    queue_.push_back(std::move(message));
    // A size of 1 means that no write was running. Otherwise OnWrite starts the next one, since
    // Beast permits one outstanding write per stream.
    if (queue_.size() == 1) Write();
  }

  // Ends the session (runs stop, tasks close) and closes the connection.
  void Close(websocket::close_code code, std::string reason) {
    if (closing_) return;
    // Set before the session ends, so that messages its shutdown still produces are dropped by
    // Queue.
    closing_ = true;
    session_.reset();
    // A WebSocket close frame has room for 123 bytes of reason, so a longer text is cut to stay
    // below that.
    if (reason.size() > 120) reason.resize(120);
    ws_.async_close(websocket::close_reason(code, reason),
                    [self = shared_from_this()](beast::error_code) {});
  }

  ConnectionOutbox* Outbox() { return outbox_.get(); }

 private:
  // A message is read piece by piece up to one byte past the limit, so an oversized one
  // is refused by a proper closing handshake (the peer's rest is read and dropped) instead
  // of a torn-down socket.
  void Read() {
    // The limit must not reach 0, which Beast takes as leave to choose a size itself. Read is
    // called with at most 4096 bytes buffered, so at least 1 more is asked for: a message of 4096
    // bytes passes, and byte 4097 triggers the refusal in OnRead.
    ws_.async_read_some(
        buffer_, kMessageLimit + 1 - buffer_.size(),
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) {
      // The page went (tab closed) or broke the protocol: end the runs.
      closing_ = true;
      session_.reset();
      return;
    }
    if (buffer_.size() > kMessageLimit) {
      Close(websocket::close_code::too_big,
            "message larger than " + std::to_string(kMessageLimit) + " bytes");
      return;
    }
    if (!ws_.is_message_done()) {
      Read();
      return;
    }
    if (!ws_.got_text()) {
      Close(websocket::close_code::policy_error, "binary messages are not accepted");
      return;
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    try {
      // session_ is empty if the connection was closed while this read was outstanding. Messages
      // sent through the outbox during Handle are posted, not queued inline, so an overfull queue
      // cannot destroy the session in the middle of its own call.
      if (session_) session_->Handle(text);
    } catch (const ProtocolError& e) {
      Close(websocket::close_code::policy_error, std::string("malformed message: ") + e.what());
      return;
    }
    Read();
  }

  void Write() {
    const Clock::time_point begin = Clock::now();
    // The message stays at the front until OnWrite, which keeps its bytes alive for the whole
    // write. Adding to the back of a deque leaves this reference valid.
    Outgoing& next = queue_.front();
    ws_.binary(next.binary);
    ws_.async_write(
        net::buffer(*next.bytes),
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
    if (next.frame) Metrics().sendNs += Nanoseconds(Clock::now() - begin);
  }

  void OnWrite(beast::error_code ec) {
    const Clock::time_point now = Clock::now();
    // Taken out before the next Write, which starts from the new front. FrameLeft comes ahead of
    // the error check, so a failed write clears the in-flight flag too.
    Outgoing done = std::move(queue_.front());
    queue_.pop_front();
    if (done.frame) {
      PanelMetrics& metrics = Metrics();
      ++metrics.frames;
      metrics.AddLatency(Nanoseconds(now - done.oldest));
      outbox_->FrameLeft();
    }
    if (ec) {
      closing_ = true;
      session_.reset();
      return;
    }
    if (!queue_.empty()) Write();
    if (done.frame) Metrics().sendNs += Nanoseconds(Clock::now() - now);
  }

  websocket::stream<beast::tcp_stream> ws_;
  http::request<http::string_body> request_;
  std::string board_;
  beast::flat_buffer buffer_;
  std::deque<Outgoing> queue_;
  bool closing_ = false;
  std::shared_ptr<ConnectionOutbox> outbox_;  // outlives the session's threads
  std::unique_ptr<PanelSession> session_;
};

void ConnectionOutbox::SendText(std::string text) {
  auto bytes = std::make_shared<std::vector<unsigned char>>(text.begin(), text.end());
  net::post(executor_, [connection = connection_, bytes] {
    if (auto c = connection.lock()) c->Queue(Outgoing{bytes, false, false, {}});
  });
}

void ConnectionOutbox::SendFrame(std::vector<unsigned char>& frame, Clock::time_point oldest) {
  // Set before the post, so the sending thread sees the frame as in flight at once and not only
  // when the server's thread gets to it.
  inFlight_ = true;
  auto bytes = std::make_shared<std::vector<unsigned char>>(std::move(frame));
  frame.clear();
  // A connection that has gone owned this outbox: nothing is left to tell.
  net::post(executor_, [connection = connection_, bytes, oldest] {
    if (auto c = connection.lock()) c->Queue(Outgoing{bytes, true, true, oldest});
  });
}

}  // namespace

struct PanelServer::Impl {
  ServerOptions options;
  std::string token = MakeAccessToken();
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  unsigned short port = 0;
  bool loopback = true;
  std::atomic<bool> stop{false};
  std::vector<std::weak_ptr<WsConnection>> connections;  // server thread only

  void Accept();
  void Serve(std::shared_ptr<beast::tcp_stream> stream);
  void OnRequest(std::shared_ptr<beast::tcp_stream> stream,
                 std::shared_ptr<http::request_parser<http::string_body>> parser,
                 std::shared_ptr<beast::flat_buffer> buffer);
};

namespace {

// The handler holds stream and shared because async_write only refers to them. If the response
// ends the connection, the sending side is shut down; otherwise then runs, which OnRequest uses to
// read the next request from the same stream.
template <typename Body>
void Reply(const std::shared_ptr<beast::tcp_stream>& stream, http::response<Body> response,
           std::function<void()> then) {
  auto shared = std::make_shared<http::response<Body>>(std::move(response));
  shared->prepare_payload();
  http::async_write(*stream, *shared,
                    [stream, shared, then = std::move(then)](beast::error_code ec, std::size_t) {
                      if (ec || shared->need_eof()) {
                        beast::error_code ignored;
                        stream->socket().shutdown(tcp::socket::shutdown_send, ignored);
                        return;
                      }
                      if (then) then();
                    });
}

http::response<http::string_body> TextResponse(http::status status, unsigned version,
                                               bool keepAlive, std::string text) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(keepAlive);
  response.body() = std::move(text) + "\n";
  return response;
}

}  // namespace

void PanelServer::Impl::Accept() {
  // Accept arms itself again after a failed accept as well; only stop ends the chain, so Run has
  // to set stop before it closes the acceptor.
  acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (stop) return;
    if (!ec) Serve(std::make_shared<beast::tcp_stream>(std::move(socket)));
    Accept();
  });
}

void PanelServer::Impl::Serve(std::shared_ptr<beast::tcp_stream> stream) {
  auto parser = std::make_shared<http::request_parser<http::string_body>>();
  parser->header_limit(kHeaderLimit);
  parser->body_limit(kBodyLimit);
  auto buffer = std::make_shared<beast::flat_buffer>();
  // Renewed for each request, so an idle kept-alive stream is dropped after 30 seconds. The same
  // deadline also covers the reply.
  stream->expires_after(std::chrono::seconds(30));
  http::async_read(*stream, *buffer, *parser,
                   [this, stream, parser, buffer](beast::error_code ec, std::size_t) {
                     if (ec) return;  // closed, timed out or not HTTP: nothing to answer
                     OnRequest(stream, parser, buffer);
                   });
}

void PanelServer::Impl::OnRequest(std::shared_ptr<beast::tcp_stream> stream,
                                  std::shared_ptr<http::request_parser<http::string_body>> parser,
                                  std::shared_ptr<beast::flat_buffer>) {
  http::request<http::string_body> request = parser->release();
  const unsigned version = request.version();
  const bool keepAlive = request.keep_alive();
  // Captures by value because it runs after OnRequest has returned; refuse can capture by
  // reference because it is called only within this function.
  auto next = [this, stream] { Serve(stream); };
  const auto refuse = [&](http::status status, std::string why) {
    Reply(stream, TextResponse(status, version, false, std::move(why)), nullptr);
  };

  // A view into request, so it must not be used once request has been moved into the connection.
  const beast::string_view host = request[http::field::host];
  if (!HostAllowed(host, port)) {
    refuse(http::status::forbidden, "the panel answers only to its own address");
    return;
  }
  const std::string target(request.target());
  if (!TokensEqual(QueryValue(target, "token"), token)) {
    refuse(http::status::forbidden,
           "the panel needs its access token: open the URL that axi panel printed");
    return;
  }
  const std::string path = target.substr(0, target.find('?'));
  if (websocket::is_upgrade(request)) {
    // For Host "localhost:8080" the origin must be that same text after the http scheme. A request
    // without an Origin header gives an empty text and is refused.
    const std::string origin(request[http::field::origin]);
    if (path != "/ws" || origin != "http://" + std::string(host)) {
      refuse(http::status::forbidden, "WebSockets are accepted from the panel's own page only");
      return;
    }
    // The socket moves into the connection here, so stream must not be used afterwards and next is
    // not called on this path.
    auto connection = std::make_shared<WsConnection>(std::move(*stream), options.board);
    connections.push_back(connection);
    connection->Accept(std::move(request));
    return;
  }
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    Reply(stream, TextResponse(http::status::method_not_allowed, version, keepAlive, "GET only"),
          next);
    return;
  }
  if (path != "/") {
    Reply(stream, TextResponse(http::status::not_found, version, keepAlive, "not found"), next);
    return;
  }
  http::response<http::string_body> response{http::status::ok, version};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  // The page's own script and styles are inline; it talks only to this server.
  response.set("Content-Security-Policy",
               "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
               "img-src data:; connect-src ws://" +
                   std::string(host) + "; frame-ancestors 'none'");
  // The page's URL carries the token, and a referrer could pass it on to other sites.
  response.set("Referrer-Policy", "no-referrer");
  response.keep_alive(keepAlive);
  if (request.method() == http::verb::get) response.body() = std::string(PageHtml());
  Reply(stream, std::move(response), next);
}

PanelServer::PanelServer(const ServerOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  boost::system::error_code ec;
  const net::ip::address address = net::ip::make_address(options.address, ec);
  if (ec) ThrowUsage("--listen " + options.address + ": not an IPv4 or IPv6 address");
  impl_->loopback = address.is_loopback();
  const tcp::endpoint endpoint(address, options.port);
  // Each step runs only while ec is clear, so the message below reports the first failure.
  // Listening starts here and not in Run, so a port that cannot be bound is refused by the
  // constructor.
  impl_->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl_->acceptor.bind(endpoint, ec);
  if (!ec) impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    ThrowUsage("cannot listen on " + options.address + " port " + std::to_string(options.port) +
               ": " + ec.message());
  }
  // With options.port 0 the system picks the port; HostAllowed and Url need the actual number.
  impl_->port = impl_->acceptor.local_endpoint().port();
}

PanelServer::~PanelServer() = default;

unsigned short PanelServer::Port() const {
  return impl_->port;
}
const std::string& PanelServer::Token() const {
  return impl_->token;
}
bool PanelServer::Loopback() const {
  return impl_->loopback;
}

std::string PanelServer::Url() const {
  boost::system::error_code ec;
  net::ip::address address = net::ip::make_address(impl_->options.address, ec);
  if (address.is_unspecified()) address = net::ip::make_address("127.0.0.1");
  std::string host = address.to_string();
  if (address.is_v6()) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void PanelServer::Stop() {
  // Takes effect at the next poll in Run, normally within 50 ms; the flag is atomic, so another
  // thread may set it.
  impl_->stop = true;
}

void PanelServer::Run(const std::function<bool()>& stopRequested) {
  Impl& s = *impl_;
  s.Accept();
  net::steady_timer timer(s.io);
  std::function<void()> watch = [&] {
    timer.expires_after(kPollPeriod);
    // The handlers refer to timer, watch and stopRequested, which stay valid because Run does not
    // leave this scope while io.run is executing them. Each pass arms the timer again until stop
    // is set.
    timer.async_wait([&](beast::error_code) {
      if (stopRequested && stopRequested()) s.stop = true;
      if (!s.stop) {
        // Forget connections that have gone.
        std::vector<std::weak_ptr<WsConnection>> live;
        for (auto& c : s.connections)
          if (!c.expired()) live.push_back(c);
        s.connections.swap(live);
        watch();
        return;
      }
      beast::error_code ignored;
      s.acceptor.close(ignored);
      for (auto& c : s.connections) {
        if (auto connection = c.lock()) {
          connection->Close(websocket::close_code::going_away, "the panel has stopped");
        }
      }
      s.connections.clear();
      // Let the close frames go, then end.
      timer.expires_after(std::chrono::milliseconds(100));
      // Outstanding reads or close handshakes could keep io.run busy for longer, so after 100 ms
      // the io_context is stopped whatever is still pending.
      timer.async_wait([&](beast::error_code) { s.io.stop(); });
    });
  };
  watch();
  s.io.run();
}

}  // namespace axitool::panel
