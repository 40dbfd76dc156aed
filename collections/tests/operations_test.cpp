// What operations see of the service: /healthz and /readyz, the stop that
// drains, the Prometheus metrics on their own listener, request ids, and log
// lines (plain and JSON) that never name a patient ID.

#include <signal.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "support/seeded_service.hpp"
#include "support/token_mint.hpp"

namespace collections::testing {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

unsigned short free_port() {
  net::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  return acceptor.local_endpoint().port();
}

// Polls the service's output (bounded) until it holds text; returns it either way.
std::string output_once_it_holds(const ServiceProcess& service, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  auto output = service.output();
  while (output.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    output = service.output();
  }
  return output;
}

// The lines of text that start with "{", parsed: the JSON log's lines.
std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("{")) lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// A service that checks tokens, serves metrics and writes its log as JSON.
class Operations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    key_ = std::make_unique<SigningKey>(SigningKey::ec("ops-2026-01"));
    write_file_atomically(dir_->file("jwks.json"), jwks_of({key_.get()}));
    metrics_port_ = free_port();
    auto args = token_options(dir_->file("jwks.json"));
    args.insert(args.end(),
                {"--database", dir_->file("c.db"), "--seed", "demo", "--log-format", "json",
                 "--metrics-listen", "127.0.0.1:" + std::to_string(metrics_port_)});
    service_ = std::make_unique<ServiceProcess>(args);
  }
  static void TearDownTestSuite() {
    service_.reset();
    key_.reset();
    dir_.reset();
  }
  void SetUp() override { api.sign_in(key_->sign(access_claims())); }

  static std::string metrics() {
    HttpClient scrape("127.0.0.1", metrics_port_);
    const auto reply = scrape.request("GET", "/metrics", "", {});
    EXPECT_EQ(reply.status, 200);
    return reply.body;
  }
  // The value of one series, exactly as written ("name{labels}"), or -1.
  static double series(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with(name + " ")) return std::stod(line.substr(name.size() + 1));
    }
    return -1;
  }
  Headers signed_in(Headers more = {}) const {
    more.emplace_back("Authorization", "Bearer " + key_->sign(access_claims()));
    return more;
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<SigningKey> key_;
  static inline std::unique_ptr<ServiceProcess> service_;
  static inline unsigned short metrics_port_ = 0;
  HttpClient http{service_->host(), service_->port()};
  CollectionsClient api{http};
};

TEST_F(Operations, HealthAndReadinessAnswerWithoutATokenAndTellNothingElse) {
  const auto health = http.request("GET", "/healthz", "", {});
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json(), nlohmann::json({{"status", "serving"}}));
  const auto ready = http.request("GET", "/readyz?verbose=1", "", {});
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.json(), nlohmann::json({{"status", "ready"}}));
  EXPECT_EQ(ready.header("cache-control"), "no-store");
  for (const char* name : {"server", "x-powered-by"}) EXPECT_FALSE(ready.has(name)) << name;

  const auto post = http.request("POST", "/readyz", "{}");
  EXPECT_EQ(post.status, 405);
  EXPECT_EQ(post.header("allow"), "GET, HEAD");
  // Only the two exact paths: the API keeps its sign-in, and the rest stays unknown.
  EXPECT_EQ(http.request("GET", "/api/healthz", "", {}).status, 401);
  EXPECT_EQ(http.request("GET", "/healthz/more", "", {}).status, 404);
}

TEST_F(Operations, ARequestKeepsAWellFormedIdAndGetsAFreshOneForAnyOther) {
  const auto kept = http.request("GET", "/healthz", "", {{"X-Request-Id", "desk-7f3a:retry.2"}});
  EXPECT_EQ(kept.header("x-request-id"), "desk-7f3a:retry.2");

  const std::regex fresh("[0-9a-f]{32}");
  std::set<std::string> given;
  for (const std::string& hostile :
       {std::string(65, 'a'), std::string("two words"), std::string("quote\"d"),
        std::string("caf\xc3\xa9"), std::string("new\tline"), std::string("")}) {
    const auto reply = http.request("GET", "/healthz", "", {{"X-Request-Id", hostile}});
    const auto id = reply.header("x-request-id");
    EXPECT_TRUE(std::regex_match(id, fresh)) << "for " << hostile << ": " << id;
    given.insert(id);
  }
  const auto none = http.request("GET", "/healthz", "", {});
  EXPECT_TRUE(std::regex_match(none.header("x-request-id"), fresh));
  given.insert(none.header("x-request-id"));
  EXPECT_EQ(given.size(), 7u) << "fresh ids repeat";

  // Every answer carries one, refusals made before the API too.
  const auto refused = raw_exchange(service_->host(), service_->port(),
                                    "GET /api/summary HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n");
  EXPECT_NE(refused.find("X-Request-Id: "), std::string::npos) << refused;
}

TEST_F(Operations, EachJsonLogLineIsOneObjectWithTheRequestsFields) {
  const auto reply = http.request("GET", "/api/invoices/INV-2024-00031", "",
                                  signed_in({{"X-Request-Id", "lookup-31"}}));
  ASSERT_EQ(reply.status, 200);
  // A field that could break a line or the object, in the one place a
  // client's text reaches the line.
  http.request("GET", "/api/transactions/TXN-%22%0A%7D", "", signed_in());

  const auto output = output_once_it_holds(*service_, "lookup-31");
  bool found = false;
  for (const auto& line : json_lines(output)) {
    if (!line.contains("status")) {
      EXPECT_TRUE(line.contains("message")) << line;  // the service's own notes
      continue;
    }
    for (const char* field :
         {"time", "level", "method", "route", "path", "duration", "request_id"}) {
      EXPECT_TRUE(line.contains(field)) << field << " missing in " << line;
    }
    if (line["request_id"] == "lookup-31") {
      found = true;
      EXPECT_EQ(line["method"], "GET");
      EXPECT_EQ(line["route"], "/api/invoices/{id}");
      EXPECT_EQ(line["path"], "/api/invoices/INV-2024-00031");
      EXPECT_EQ(line["status"], 200);
      EXPECT_EQ(line["level"], "info");
      EXPECT_TRUE(line["duration"].is_number());
    }
  }
  EXPECT_TRUE(found) << output;
  // Every line of the output that is not a note before start-up is JSON.
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(line.starts_with("{") && line.ends_with("}")) << line;
  }
}

TEST_F(Operations, NoLogLineNamesAPatientId) {
  // Looked up as the desk does, encoded and not, found and not, and hidden
  // in paths the service does not serve.
  for (const std::string target :
       {"/api/invoices/P-00847", "/api/invoices/P%2D00847", "/api/invoices/P-99999",
        "/api/invoices/P-00847/more", "/api/invoices/P-00847%", "/api/invoices/%50-00847"}) {
    http.request("GET", target, "", signed_in({{"X-Request-Id", "patient-lookup"}}));
  }
  http.request("GET", "/api/invoices/INV-2024-00847", "", signed_in({{"X-Request-Id", "last"}}));
  const auto output = output_once_it_holds(*service_, "\"last\"");
  EXPECT_EQ(output.find("P-00847"), std::string::npos) << output;
  EXPECT_EQ(output.find("P-99999"), std::string::npos) << output;
  EXPECT_EQ(output.find("P%2D00847"), std::string::npos) << output;
  EXPECT_EQ(output.find("%50-00847"), std::string::npos) << output;
  // The invoice number stays: it names no one.
  EXPECT_NE(output.find("/api/invoices/INV-2024-00847"), std::string::npos);
}

TEST_F(Operations, MetricsCountRoutesPaymentsAndRefusalsWithoutARawPath) {
  ASSERT_EQ(api.get_invoice("INV-2024-00041").status, 200);
  ASSERT_EQ(api.get_invoice("P-00041").status, 200);
  const Payment payment{"INV-2024-00041", "cash", 5, "ops", kTestAgent};
  ASSERT_EQ(api.record_payment(payment, "ops-key-41").status, 201);
  ASSERT_EQ(api.record_payment(payment, "ops-key-41").status, 200);
  ASSERT_EQ(api.record_payment({"INV-2099-00000", "cash", 5, "ops", kTestAgent}).status, 404);
  EXPECT_EQ(http.request("GET", "/api/summary", "", {}).status, 401);
  EXPECT_EQ(
      http.request("GET", "/api/summary", "", {{"Authorization", "Bearer not.a.token"}}).status,
      401);
  auto expired = access_claims();
  expired["exp"] = 1'000'000'000;
  EXPECT_EQ(
      http.request("GET", "/api/summary", "", {{"Authorization", "Bearer " + key_->sign(expired)}})
          .status,
      401);
  // A flood of made-up paths and methods adds no series.
  for (int i = 0; i < 40; ++i) {
    http.request(i % 2 ? "GET" : "FROBNICATE", "/made-up/" + std::to_string(i), "", {});
  }

  const auto text = metrics();
  EXPECT_GE(
      series(text,
             R"(zuvo_http_requests_total{code="200",method="GET",route="/api/invoices/{id}"})"),
      2);
  EXPECT_EQ(series(text, R"(zuvo_payments_total{outcome="recorded"})"), 1);
  EXPECT_EQ(series(text, R"(zuvo_payments_total{outcome="replayed"})"), 1);
  EXPECT_EQ(series(text, R"(zuvo_payments_total{outcome="refused"})"), 1);
  EXPECT_GE(series(text, R"(zuvo_token_refusals_total{reason="missing"})"), 1);
  EXPECT_GE(series(text, R"(zuvo_token_refusals_total{reason="malformed"})"), 1);
  EXPECT_GE(series(text, R"(zuvo_token_refusals_total{reason="expired"})"), 1);
  EXPECT_GE(
      series(
          text,
          R"(zuvo_http_request_duration_seconds_count{method="POST",route="/api/transactions"})"),
      3);
  EXPECT_GE(series(text, "zuvo_http_open_connections"), 1);
  for (const char* name :
       {"zuvo_db_connections_in_use", "zuvo_db_connection_waits_total", "zuvo_db_errors_total"}) {
    EXPECT_GE(series(text, name), 0) << name;
  }
  EXPECT_GE(series(text, R"(zuvo_http_requests_total{code="404",method="GET",route="other"})"), 20);
  EXPECT_EQ(text.find("made-up"), std::string::npos);
  EXPECT_EQ(text.find("FROBNICATE"), std::string::npos);
  EXPECT_EQ(text.find("INV-2024"), std::string::npos);
  EXPECT_EQ(text.find("P-000"), std::string::npos);
}

TEST_F(Operations, PromtoolAcceptsTheMetrics) {
  ASSERT_EQ(api.get_invoice("INV-2024-00051").status, 200);
  const auto file = dir_->file("metrics.txt");
  std::ofstream(file) << metrics();
  const auto command = "promtool check metrics < " + file + " > " + file + ".out 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream said(file + ".out");
  const std::string words((std::istreambuf_iterator<char>(said)), {});
  EXPECT_EQ(status, 0) << words;
}

TEST(OperationsPlainLog, ALineEndsWithTheRequestIdAndMasksAPatientLookup) {
  TempDir dir;
  ServiceProcess service({"--database", dir.file("c.db"), "--seed", "demo"});
  HttpClient http(service.host(), service.port());
  http.request("GET", "/api/invoices/P-00847", "", {{"X-Request-Id", "plain-1"}});
  http.request("GET", "/api/invoices/INV-2024-00847", "", {{"X-Request-Id", "plain-2"}});
  const auto output = output_once_it_holds(service, "plain-2");
  const std::regex masked(R"(\S+Z GET /api/invoices/\{id\} 200 \d+\.\d{3}ms plain-1\n)");
  const std::regex kept(R"(\S+Z GET /api/invoices/INV-2024-00847 200 \d+\.\d{3}ms plain-2\n)");
  EXPECT_TRUE(std::regex_search(output, masked)) << output;
  EXPECT_TRUE(std::regex_search(output, kept)) << output;
  EXPECT_EQ(output.find("P-00847"), std::string::npos) << output;
}

// A stop: not ready at once, no newcomer, idle connections closed, the
// request under way answered, exit 0.
TEST(OperationsDrain, AStopDrainsAndReportsNotReadyAtOnce) {
  TempDir dir;
  ServiceProcess service({"--database", dir.file("c.db"), "--seed", "demo"});
  net::io_context io;
  const tcp::endpoint endpoint(net::ip::make_address(service.host()), service.port());
  tcp::socket idle(io), asking(io), paying(io);
  idle.connect(endpoint);
  asking.connect(endpoint);
  paying.connect(endpoint);
  // Each has begun its request, so neither counts as idle.
  const std::string ask = "GET /readyz HTTP/1.1\r\nHost: x\r\n";
  net::write(asking, net::buffer(ask));
  const std::string body = payment_body({"INV-2024-00061", "card", 7, "draining"});
  const std::string head =
      "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Idempotency-Key: drain-61\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  net::write(paying, net::buffer(head + body.substr(0, 5)));
  std::this_thread::sleep_for(200ms);

  kill(service.pid(), SIGTERM);
  std::this_thread::sleep_for(300ms);
  net::write(asking, net::buffer(std::string("\r\n")));
  net::write(paying, net::buffer(body.substr(5)));

  auto read_all = [](tcp::socket& socket) {
    std::string received;
    boost::system::error_code ec;
    char chunk[4096];
    while (!ec) received.append(chunk, socket.read_some(net::buffer(chunk), ec));
    return received;
  };
  const auto readiness = read_all(asking);
  EXPECT_TRUE(readiness.starts_with("HTTP/1.1 503")) << readiness;
  EXPECT_NE(readiness.find(R"({"status":"not ready"})"), std::string::npos) << readiness;
  EXPECT_NE(readiness.find("Connection: close"), std::string::npos);
  const auto paid = read_all(paying);
  EXPECT_TRUE(paid.starts_with("HTTP/1.1 201")) << paid;
  EXPECT_EQ(read_all(idle), "");  // closed without a word

  tcp::socket late(io);
  boost::system::error_code refused;
  late.connect(endpoint, refused);
  EXPECT_TRUE(refused) << "a connection was taken while stopping";
  EXPECT_EQ(service.await_exit(), 0);
}

TEST(OperationsDrain, TheDrainLimitEndsAStopThatARequestHoldsUp) {
  TempDir dir;
  ServiceProcess service({"--database", dir.file("c.db"), "--drain-timeout", "1"});
  net::io_context io;
  tcp::socket stuck(io);
  stuck.connect(tcp::endpoint(net::ip::make_address(service.host()), service.port()));
  // A body that never comes: without the limit, the 30 s read timeout would hold the stop.
  net::write(stuck, net::buffer(std::string("POST /api/transactions HTTP/1.1\r\nHost: x\r\n"
                                            "Content-Type: application/json\r\n"
                                            "Content-Length: 100\r\n\r\n{")));
  std::this_thread::sleep_for(200ms);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(service.stop(SIGTERM), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 15s);
}

TEST(OperationsJsonLog, AStartThatFailsSaysWhyInOneJsonLine) {
  TempDir dir;
  const auto jwks = dir.file("missing.json");
  const auto result = run_to_exit({"--log-format", "json", "--listen", "127.0.0.1:0", "--database",
                                   dir.file("c.db"), "--token-issuer", kTestIssuer,
                                   "--token-audience", kTestAudience, "--jwks", jwks});
  EXPECT_EQ(result.status, 1) << result.output;
  const auto lines = json_lines(result.output);
  ASSERT_EQ(lines.size(), 1u) << result.output;
  EXPECT_EQ(lines[0]["level"], "error");
  EXPECT_EQ(lines[0]["message"], jwks + ": cannot be read: No such file or directory");
  EXPECT_EQ(result.output.find("zuvo-collections: "), std::string::npos) << result.output;
}

TEST(OperationsOptions, BadOperationsOptionsAreRefused) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--drain-timeout", "0"}, "--drain-timeout wants seconds"},
      {{"--drain-timeout", "soon"}, "--drain-timeout wants seconds"},
      {{"--metrics-listen", "127.0.0.1"}, "--metrics-listen wants HOST:PORT"},
      {{"--metrics-listen", "127.0.0.1:0"}, "--metrics-listen wants HOST:PORT"},
      {{"--log-format", "xml"}, "--log-format is plain or json"},
  };
  for (const auto& c : cases) {
    const auto result = run_to_exit(c.args);
    EXPECT_EQ(result.status, 2) << c.args.front() << ": " << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace collections::testing
