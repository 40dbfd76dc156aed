// Connections as a scarce resource: a client holding more idle connections
// than the process may open files cannot lock the others out.

#include <sys/resource.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <string>
#include <thread>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

namespace net = boost::asio;

TEST(Connections, IdleConnectionsMakeRoomForARequestUnderTheOpenFileLimit) {
  // This process holds the idle connections: let it open enough files.
  rlimit own{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
  if (own.rlim_cur < 1400) {
    own.rlim_cur = std::min<rlim_t>(own.rlim_max, 4096);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &own), 0);
  }
  ASSERT_GE(own.rlim_cur, 1400u) << "the test needs 1,400 open files";

  TempDir dir;
  ServiceProcess service({"--database", dir.file("c.db"), "--seed", "demo"},
                         Launch{.open_file_limit = 1024});
  const std::string started_note = service.output();
  const auto at_most = started_note.find("at most ");
  ASSERT_NE(at_most, std::string::npos) << started_note;
  const std::size_t capacity = std::stoul(started_note.substr(at_most + 8));
  ASSERT_LT(capacity, 1100u);

  net::io_context io;
  const net::ip::tcp::endpoint endpoint(net::ip::make_address(service.host()), service.port());
  std::vector<net::ip::tcp::socket> idle;
  for (int i = 0; i < 1100; ++i) {
    idle.emplace_back(io).connect(endpoint);
  }
  // Connections the service has closed (or answered 503 and closed), read
  // without waiting.
  const auto closed_count = [&idle] {
    std::size_t closed = 0;
    for (auto& socket : idle) {
      socket.non_blocking(true);
      char byte = 0;
      boost::system::error_code ec;
      socket.read_some(net::buffer(&byte, 1), ec);
      if (ec != net::error::would_block) ++closed;
    }
    return closed;
  };
  // The service takes the burst in and closes what it must as its threads get
  // to it, which on a busy machine lags the connects by far. The desk comes
  // once the service holds as many idle connections as it may: its request
  // then needs one of them closed to get in.
  const auto settle_by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (closed_count() < idle.size() - capacity && std::chrono::steady_clock::now() < settle_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // A desk's request on a new connection is answered, long before the idle
  // connections' own 30-second timeout would have freed anything.
  const auto started = std::chrono::steady_clock::now();
  HttpClient http(service.host(), service.port());
  CollectionsClient api(http);
  const auto answer = api.get_invoice("INV-2024-00847");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(answer.status, 200);
  EXPECT_LT(took, std::chrono::seconds(10));
  std::cout << "answered in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms with 1,100 idle connections held under an open-file limit of 1,024\n";
  // The service closed the idle connections it had to, and kept the rest.
  const std::size_t closed = closed_count();
  EXPECT_GT(closed, 0u);
  EXPECT_LT(closed, 1100u);
  // And it still answers the desk on the same connection.
  EXPECT_EQ(api.get_invoice("P-00847").status, 200);
}

// Reads until text has arrived, the server closes, or 10 s pass.
std::string read_until(net::ip::tcp::socket& socket, const std::string& text) {
  std::string received;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  socket.non_blocking(true);
  while (received.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
    char chunk[1024];
    boost::system::error_code ec;
    received.append(chunk, socket.read_some(net::buffer(chunk), ec));
    if (ec == net::error::would_block) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else if (ec) {
      break;
    }
  }
  return received;
}

TEST(Connections, WhenEveryConnectionIsBusyANewcomerIsToldSo) {
  TempDir dir;
  ServiceProcess service({"--database", dir.file("c.db"), "--max-connections", "2"});
  // Two connections in the middle of a request, waiting to send its body:
  // busy, not idle. The interim answer shows the service has read their heads.
  net::io_context io;
  const net::ip::tcp::endpoint endpoint(net::ip::make_address(service.host()), service.port());
  std::vector<net::ip::tcp::socket> busy;
  for (int i = 0; i < 2; ++i) {
    busy.emplace_back(io).connect(endpoint);
    net::write(busy.back(),
               net::buffer(std::string("POST /api/transactions HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Type: application/json\r\nExpect: 100-continue\r\n"
                                       "Connection: close\r\nContent-Length: 2\r\n\r\n")));
    ASSERT_EQ(read_until(busy.back(), "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  }
  const auto talk = raw_conversation(service.host(), service.port(),
                                     "GET /api/summary HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(talk.received.starts_with("HTTP/1.1 503 Service Unavailable\r\n")) << talk.received;
  EXPECT_NE(talk.received.find("Retry-After: 1\r\n"), std::string::npos);
  EXPECT_TRUE(talk.closed);
  // The busy ones are answered when they finish their requests.
  for (auto& socket : busy) {
    net::write(socket, net::buffer(std::string("{}")));
    EXPECT_TRUE(read_until(socket, "}").starts_with("HTTP/1.1 400 Bad Request\r\n"));
  }
}

}  // namespace
}  // namespace collections::testing
