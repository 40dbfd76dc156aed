// HTTPS with a certificate and key given at start-up, made here with openssl.

#include <signal.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        dir.file("key.pem") + " -out " + dir.file("cert.pem") + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  TempDir dir;
};

TEST_F(TlsTest, TheServiceAnswersOverHttpsWithTheGivenCertificate) {
  ServiceProcess service({"--database", dir.file("c.db"), "--seed", "demo", "--tls-cert",
                          dir.file("cert.pem"), "--tls-key", dir.file("key.pem")});
  EXPECT_NE(service.output().find("listening on https://127.0.0.1:"), std::string::npos);

  HttpClient https(service.host(), service.port(), true, dir.file("cert.pem"));
  CollectionsClient api(https);
  EXPECT_EQ(api.get_invoice("P-00847").value->id, "INV-2024-00847");
  const auto paid = api.record_payment({"INV-2024-00847", "card", 50, "POS 1"});
  ASSERT_EQ(paid.status, 201) << paid.error;
  EXPECT_EQ(api.get_receipt(paid.value->id).value->reference, "POS 1");

  // Plain HTTP on the TLS port is told, in plain HTTP, to use HTTPS, and the connection closed.
  const auto plain = raw_conversation(service.host(), service.port(),
                                      "GET /api/summary HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(plain.received.starts_with("HTTP/1.1 400 Bad Request\r\n")) << plain.received;
  EXPECT_NE(
      plain.received.find(
          R"({"error":"This port speaks HTTPS: use an https:// address to reach the service"})"),
      std::string::npos);
  EXPECT_TRUE(plain.closed);
  // The port still speaks HTTPS to the next client.
  EXPECT_EQ(api.get_invoice("INV-2024-00847").status, 200);
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// A stop closes an idle HTTPS connection the TLS way, with a close_notify the
// client reads as a clean end, not by dropping the socket under it.
TEST_F(TlsTest, AStopEndsAnIdleConnectionWithATlsClose) {
  namespace net = boost::asio;
  ServiceProcess service({"--database", dir.file("c.db"), "--tls-cert", dir.file("cert.pem"),
                          "--tls-key", dir.file("key.pem")});
  net::io_context io;
  net::ssl::context tls(net::ssl::context::tls_client);
  tls.load_verify_file(dir.file("cert.pem"));
  net::ssl::stream<net::ip::tcp::socket> idle(io, tls);
  idle.set_verify_mode(net::ssl::verify_peer);
  idle.next_layer().connect({net::ip::make_address(service.host()), service.port()});
  idle.handshake(net::ssl::stream_base::client);
  // One exchange first, so the service is past the handshake and waiting for
  // the next request when the stop comes.
  namespace http = boost::beast::http;
  http::request<http::empty_body> request(http::verb::get, "/api/summary", 11);
  request.set(http::field::host, "x");
  http::write(idle, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(idle, buffer, response);
  ASSERT_EQ(response.result_int(), 200);
  ASSERT_TRUE(response.keep_alive());

  kill(service.pid(), SIGTERM);
  boost::system::error_code ec;
  char byte;
  idle.read_some(net::buffer(&byte, 1), ec);
  EXPECT_EQ(ec, net::error::eof) << ec.message();
  idle.shutdown(ec);  // answer the close_notify, so the service's own close completes
  // Signal 0 sends nothing: a second SIGTERM could land while the service is
  // already tearing down its signal handling; this only waits for the exit.
  EXPECT_EQ(service.stop(0), 0);
}

TEST_F(TlsTest, AKeyThatIsNoKeyStopsTheStart) {
  const auto result = run_to_exit({"--database", dir.file("c.db"), "--tls-cert",
                                   dir.file("cert.pem"), "--tls-key", dir.file("cert.pem")});
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("c.db")));
}

}  // namespace
}  // namespace collections::testing
