// The server and its sessions through a WebSocket client, on the default simulated board:
// the checks of the handshake, refusals and malformed messages, and a stream that ends with
// its connection. Under the sanitizer builds this covers the threads of a session.
#include "panel_server.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "envelope.h"

namespace axitool::panel {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;

// Gives each test its own server, running on a second thread, while the test thread plays the
// client with blocking calls. Connect reports only a failed handshake through its error argument;
// other connection failures throw.
class PanelServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<PanelServer>(ServerOptions{});
    thread_ = std::thread([this] { server_->Run(nullptr); });
    port_ = std::to_string(server_->Port());
  }
  void TearDown() override {
    // Stop comes first so that Run can return and the join can end. The join must happen before
    // the members are destroyed: the thread uses server_, and destroying a joinable std::thread
    // terminates the program.
    server_->Stop();
    thread_.join();
  }

  // A client WebSocket; the handshake's error, if any, in `error`.
  std::unique_ptr<websocket::stream<beast::tcp_stream>> Connect(const std::string& origin,
                                                                const std::string& token,
                                                                beast::error_code& error) {
    auto ws = std::make_unique<websocket::stream<beast::tcp_stream>>(io_);
    net::ip::tcp::resolver resolver(io_);
    beast::get_lowest_layer(*ws).connect(*resolver.resolve("127.0.0.1", port_).begin());
    beast::get_lowest_layer(*ws).expires_after(std::chrono::seconds(30));
    // Sets the Origin header, as a browser would, on the upgrade request, so it has to be
    // installed before the handshake. The origin is captured by value because the stream keeps the
    // decorator.
    ws->set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& r) { r.set(http::field::origin, origin); }));
    ws->handshake("127.0.0.1:" + port_, "/ws?token=" + token, error);
    return ws;
  }
  std::string Own() const { return "http://127.0.0.1:" + port_; }

  // The next text message of the given type (binary frames and other texts skipped).
  static nlohmann::json Next(websocket::stream<beast::tcp_stream>& ws, const std::string& type) {
    // Has no count limit: it ends on a match, or by the exception that read throws once the
    // connection is gone. The type is compared before the error check, so a caller waiting for
    // "error" gets it without a failure, while an unexpected one is recorded and reading goes on.
    for (;;) {
      beast::flat_buffer buffer;
      ws.read(buffer);
      if (ws.got_binary()) continue;
      nlohmann::json m = nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
      if (m["type"] == type) return m;
      if (m["type"] == "error") ADD_FAILURE() << m.dump();
    }
  }
  static void Send(websocket::stream<beast::tcp_stream>& ws, const std::string& text) {
    ws.text(true);
    ws.write(net::buffer(text));
  }

  net::io_context io_;
  std::unique_ptr<PanelServer> server_;
  std::thread thread_;
  std::string port_;
};

TEST_F(PanelServerTest, HandshakeNeedsTheTokenAndTheOwnOrigin) {
  beast::error_code error;
  // The refused attempts each get one thing wrong, the token or the origin; the last has both
  // right, which shows that the refusals were not caused by something else.
  Connect(Own(), "", error);
  EXPECT_TRUE(error) << "no token";
  Connect(Own(), std::string(32, '0'), error);
  EXPECT_TRUE(error) << "wrong token";
  Connect("http://example.com", server_->Token(), error);
  EXPECT_TRUE(error) << "foreign origin";
  Connect(Own(), server_->Token(), error);
  EXPECT_FALSE(error) << error.message();
}

TEST_F(PanelServerTest, RefusalsAreShownAndMalformedMessagesClose) {
  beast::error_code error;
  auto ws = Connect(Own(), server_->Token(), error);
  ASSERT_FALSE(error);
  Send(*ws, R"({"cmd":"hello"})");
  EXPECT_EQ(Next(*ws, "board")["board"]["name"], "SIM0");
  // A well-formed command with an unacceptable value is answered with an error and the session
  // stays open: the next command goes over the same connection. There, 256 is the first value to
  // need a ninth bit.
  Send(*ws, R"({"cmd":"ao.dc","element":0,"channel":0,"value":10.5})");
  const nlohmann::json refused = Next(*ws, "error");
  EXPECT_NE(refused["text"].get<std::string>().find("outside the range"), std::string::npos);
  Send(*ws, R"({"cmd":"dout","element":0,"value":256})");
  EXPECT_NE(Next(*ws, "error")["text"].get<std::string>().find("does not fit"), std::string::npos);

  // The element is a string here, not a number, so the message itself is malformed and the server
  // closes the connection.
  Send(*ws, R"({"cmd":"ao.dc","element":"0","channel":0,"value":1})");
  beast::flat_buffer buffer;
  // The overload with an error code is needed because the close arrives as an error, which would
  // otherwise be thrown.
  ws->read(buffer, error);
  while (!error) ws->read(buffer, error);  // messages sent before the close come first
  EXPECT_EQ(error, websocket::error::closed);
  EXPECT_EQ(ws->reason().code, websocket::close_code::policy_error);
  EXPECT_EQ(std::string(ws->reason().reason.c_str()),
            "malformed message: \"element\" is not a whole number");
}

TEST_F(PanelServerTest, StreamsEnvelopeFramesUntilTheConnectionEnds) {
  beast::error_code error;
  auto ws = Connect(Own(), server_->Token(), error);
  ASSERT_FALSE(error);
  Send(*ws, R"({"cmd":"hello"})");
  Next(*ws, "board");
  Send(*ws, R"({"cmd":"ai.start","channels":[0,3],"rangeMin":-10,"rangeMax":10,"gain":1,)"
            R"("rate":10000,"window":0.1})");
  EXPECT_EQ(Next(*ws, "ai")["state"], "running");
  Send(*ws, R"({"cmd":"dout","element":0,"value":5})");
  Send(*ws, R"({"cmd":"counter","element":0,"mode":"count"})");
  Send(*ws, R"({"cmd":"ao.wave","element":0,"channel":1,"shape":"sine","amplitude":1,)"
            R"("frequency":50,"offset":0})");
  double scans = 0.0;
  int frames = 0;
  bool readBack = false, counted = false;
  while (frames < 5 || !readBack || !counted) {
    beast::flat_buffer buffer;
    ws->read(buffer);
    if (!ws->got_binary()) {
      const nlohmann::json m = nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
      if (m["type"] == "error") ADD_FAILURE() << m.dump();
      // Both flags stay set once true, since later messages may carry other values. The value 5 is
      // the one written by dout above. A counter message may lack a value, so contains is asked
      // first; indexing a const json with a missing key is not allowed.
      readBack = readBack || (m["type"] == "din" && m["value"] == 5);
      counted = counted || (m["type"] == "counter" && m.contains("value") && m["value"] > 0);
      continue;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer.data().data());
    // Fields are copied out with memcpy because the byte buffer promises no alignment for wider
    // types.
    uint32_t magic = 0, channels = 0;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&channels, bytes + 4, 4);
    ASSERT_EQ(magic, kFrameMagic);
    ASSERT_EQ(channels, 2u);
    double now = 0.0;
    std::memcpy(&now, bytes + 32, 8);
    // The scan total at offset 32 must grow strictly from frame to frame, and the first must
    // exceed zero, so a repeated or empty start frame fails.
    EXPECT_GT(now, scans);
    scans = now;
    ++frames;
  }
  // The page goes away in the middle of everything: the session ends its runs.
  ws->close(websocket::close_code::going_away);
}

}  // namespace
}  // namespace axitool::panel
