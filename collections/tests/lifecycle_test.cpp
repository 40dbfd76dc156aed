// The process: its command line, start-up refusals, the demo seed across
// restarts, and a graceful stop that finishes the requests under way.

#include <signal.h>
#include <sys/wait.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <thread>
#include <utility>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

// --help exits 0 and names every option, with its argument form.
TEST(Lifecycle, HelpListsEveryOption) {
  const auto result = run_to_exit({"--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* option : {"--listen HOST:PORT", "--database PATH", "--allow-origin ORIGIN",
                             "--seed demo", "--tls-cert FILE", "--tls-key FILE", "--help"}) {
    EXPECT_NE(result.output.find(option), std::string::npos) << option;
  }
  // Where an operator finds the request lines and where the failures.
  EXPECT_NE(result.output.find("standard output"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("standard error"), std::string::npos) << result.output;
}

// Command-line errors exit 2. Resources that cannot be used, such as TLS files that are missing or
// a database directory that does not exist, exit 1. Port 70000 is beyond 65535, and a host name or
// a missing port is not HOST:PORT.
TEST(Lifecycle, UnusableCommandLinesAreRefusedBeforeAnythingStarts) {
  TempDir dir;
  const auto db = dir.file("never.db");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--listen", "192.0.2.10:8787", "--database", db},
       2,
       "plain HTTP is served only on a loopback"},
      {{"--listen", "[2001:db8::1]:8787", "--database", db}, 2, "loopback"},
      {{"--listen", "127.0.0.1", "--database", db}, 2, "--listen wants HOST:PORT"},
      {{"--listen", "example.com:80", "--database", db}, 2, "--listen wants HOST:PORT"},
      {{"--listen", "127.0.0.1:70000", "--database", db}, 2, "--listen wants HOST:PORT"},
      {{"--tls-cert", "c.pem", "--database", db}, 2, "--tls-cert and --tls-key go together"},
      {{"--seed", "production", "--database", db}, 2, "--seed knows only"},
      {{"--allow-origin", "*", "--database", db}, 2, "is not an origin"},
      {{"--allow-origin", "null", "--database", db}, 2, "is not an origin"},
      {{"--allow-origin", "https://desk.example/path", "--database", db}, 2, "is not an origin"},
      {{"--frobnicate", "1"}, 2, "unknown option --frobnicate"},
      {{"--database"}, 2, "--database needs a value"},
      {{"--tls-cert", dir.file("missing.pem"), "--tls-key", dir.file("missing.key"), "--database",
        db},
       1,
       "zuvo-collections:"},
      {{"--database", dir.path().string() + "/no/such/dir/c.db"}, 1, "does not exist"},
  };
  for (const auto& c : cases) {
    const auto result = run_to_exit(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.front() << ": " << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos)
        << c.args.front() << ": " << result.output;
  }
  // Every case shares one database path, and no case may create it.
  EXPECT_FALSE(std::filesystem::exists(db));
}

// The harness itself: a service that dies at start-up is reported as such,
// with its status and words, and leaves no zombie behind.
TEST(Lifecycle, AServiceThatExitsAtStartUpIsReportedAndReaped) {
  TempDir dir;
  try {
    // The constructor must throw when the child exits during start-up, carrying its exit status
    // and its output.
    ServiceProcess service({"--seed", "production", "--database", dir.file("c.db")});
    // Reached only if the constructor returned.
    ADD_FAILURE() << "the service started";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("exited with 2"), std::string::npos) << what;
    EXPECT_NE(what.find("--seed knows only"), std::string::npos) << what;
  }
  // errno is cleared so the ECHILD below comes from this waitpid. With -1 and WNOHANG it fails
  // with ECHILD only when no child at all remains, so the dead service was reaped.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left, not even a zombie
  EXPECT_EQ(errno, ECHILD);
}

// The first run seeds 1000 invoices and pays 10 on the first. The second run must skip the seed
// and keep both the payment and the count.
TEST(Lifecycle, SeedingLeavesADatabaseWithInvoicesAloneAcrossRestarts) {
  TempDir dir;
  const std::vector<std::string> args{"--database", dir.file("c.db"), "--seed", "demo"};
  std::string receipt;
  {
    ServiceProcess first(args);
    EXPECT_NE(first.output().find("seeded 1000 demo invoices"), std::string::npos);
    HttpClient http(first.host(), first.port());
    CollectionsClient api(http);
    const auto paid = api.record_payment({"INV-2024-00001", "cash", 10});
    ASSERT_EQ(paid.status, 201);
    receipt = paid.value->id;
    // A SIGTERM stop exits 0, leaving the data in the file for the second run.
    EXPECT_EQ(first.stop(SIGTERM), 0);
  }
  ServiceProcess second(args);
  EXPECT_NE(second.output().find("seed skipped"), std::string::npos);
  HttpClient http(second.host(), second.port());
  CollectionsClient api(http);
  EXPECT_EQ(api.get_invoice("INV-2024-00001").value->paid, 10.0);
  EXPECT_EQ(api.get_receipt(receipt).status, 200);
  EXPECT_EQ(api.get_invoice("INV-2024-01000").status, 200);
  // Invoice 1000 exists and 1001 does not, so the restart added no invoices.
  EXPECT_EQ(api.get_invoice("INV-2024-01001").status, 404);
}

TEST(Lifecycle, AStopSignalLetsTheRequestUnderWayFinish) {
  namespace net = boost::asio;
  TempDir dir;
  const std::vector<std::string> args{"--database", dir.file("c.db"), "--seed", "demo"};
  ServiceProcess service(args);
  net::io_context io;
  const net::ip::tcp::endpoint endpoint(net::ip::make_address(service.host()), service.port());
  net::ip::tcp::socket idle(io), busy(io);
  idle.connect(endpoint);  // a keep-alive connection with nothing to say must not hold the stop
  busy.connect(endpoint);

  const std::string body = payment_body({"INV-2024-00005", "momo", 15, "half-sent", "Edem Kpodo"});
  const std::string head =
      "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: "
      "application/json\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  // Headers and only the first 10 body bytes, so the request is mid-read when the signal arrives.
  net::write(busy, net::buffer(head + body.substr(0, 10)));
  // Pauses give the service time to read the partial request, then to receive the signal, before
  // the rest of the body is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(service.pid(), SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  net::write(busy, net::buffer(body.substr(10)));

  std::string response;
  boost::system::error_code ec;
  char chunk[4096];
  while (!ec) response.append(chunk, busy.read_some(net::buffer(chunk), ec));
  // The request still completes as 201, and Connection: close says the connection will not be
  // reused.
  EXPECT_EQ(response.substr(0, 21), "HTTP/1.1 201 Created\r") << response;
  EXPECT_NE(response.find("Connection: close"), std::string::npos);

  // Already stopping: wait for the exit. A second signal here could land after
  // the service has let go of its signal handling on the way out, and end it
  // by the signal's default action instead.
  EXPECT_EQ(service.await_exit(), 0);
  EXPECT_NE(service.output().find("stopped"), std::string::npos);

  // Restarted without --seed on the same file: the payment made during the stop is there.
  ServiceProcess again({"--database", dir.file("c.db")});
  HttpClient http(again.host(), again.port());
  EXPECT_EQ(CollectionsClient(http).get_invoice("INV-2024-00005").value->paid, 15.0);
}

}  // namespace
}  // namespace collections::testing
