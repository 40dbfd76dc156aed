// The service when its PostgreSQL database fails: unreachable at start,
// gone while running and back again, the connection lost while a payment's
// COMMIT is in flight, and a statement held up by another program's lock. It
// answers 503 with Retry-After, in bounded time, never a 201 for a payment
// that is not in the database, and never names the database password.

#include <libpq-fe.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/postgres_cluster.hpp"
#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "s3cret-Pa55";

// A session of another program on the database, holding what it locked
// until it ends.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
  }
  ~OtherProgram() { PQfinish(conn_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  void run(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    const auto status = PQresultStatus(r);
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(error);
  }

 private:
  PGconn* conn_;
};

// Waits (bounded) until sql, run in database, answers "t".
bool eventually(PostgresCluster& cluster, const std::string& database, const std::string& sql,
                std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (cluster.query(database, sql) == "t") return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(PostgresFailure, AnUnreachableDatabaseAtStartEndsTheProcessNamingHostAndPortNeverThePassword) {
  const auto port = std::to_string(free_loopback_port());
  const auto started = Clock::now();
  const auto result = run_to_exit({"--listen", "127.0.0.1:0", "--database",
                                   "postgresql://zuvo:" + std::string(kPassword) +
                                       "@127.0.0.1:" + port + "/collections?connect_timeout=2"});
  EXPECT_LT(Clock::now() - started, 8s);
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("127.0.0.1"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(port), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find(kPassword), std::string::npos) << result.output;
}

TEST(PostgresFailure, ThePasswordOfTheUriAppearsInNoLogLine) {
  auto& cluster = shared_cluster();
  const auto db = cluster.create_database();
  // The test cluster trusts local connections: the password is sent, and unused.
  const auto uri = "postgresql://postgres:" + std::string(kPassword) +
                   "@127.0.0.1:" + std::to_string(cluster.port()) + "/" + db.name +
                   "?password=" + kPassword;
  ServiceProcess service({"--database", uri, "--seed", "demo"});
  HttpClient http(service.host(), service.port());
  CollectionsClient api(http);
  ASSERT_EQ(api.get_invoice(demo_invoice(1)).status, 200);
  service.stop(SIGTERM);
  const auto log = service.output();
  EXPECT_NE(log.find("(database postgresql://postgres:***@127.0.0.1"), std::string::npos) << log;
  EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
}

// A cluster of its own: the test stops it.
TEST(PostgresFailure, ADatabaseGoneWhileRunningGets503sInBoundedTimeAndIsUsedAgainWhenBack) {
  PostgresCluster cluster;
  const auto db = cluster.create_database();
  ServiceProcess service({"--database", db.uri + "?connect_timeout=2", "--seed", "demo"});
  HttpClient http(service.host(), service.port());
  CollectionsClient api(http);
  ASSERT_EQ(api.get_invoice(demo_invoice(7)).status, 200);

  cluster.stop();
  for (int i = 0; i < 3; ++i) {
    const auto asked = Clock::now();
    const auto lookup = http.request("GET", "/api/invoices/" + demo_invoice(7));
    const auto paid = api.record_payment({demo_invoice(7), "cash", 1.0, "while down"});
    const auto list = http.request("GET", "/api/transactions");
    EXPECT_LT(Clock::now() - asked, 3 * (2s + 1s));
    EXPECT_EQ(lookup.status, 503);
    EXPECT_EQ(paid.status, 503) << paid.error;
    EXPECT_EQ(list.status, 503);
    EXPECT_TRUE(lookup.has("retry-after"));
    EXPECT_FALSE(lookup.error().empty());
    EXPECT_EQ(lookup.body.find("postgres"), std::string::npos) << lookup.body;
  }

  cluster.start();
  const auto until = Clock::now() + 10s;
  int status = 0;
  while (Clock::now() < until && (status = api.get_invoice(demo_invoice(7)).status) != 200) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(status, 200);
  const auto paid = api.record_payment({demo_invoice(7), "cash", 1.0, "back"});
  EXPECT_EQ(paid.status, 201) << paid.error;
  EXPECT_EQ(cluster.query(db.name, "SELECT string_agg(reference, ',') FROM transactions"), "back");
}

// A constraint trigger that sleeps at COMMIT holds the payment there, and the
// test ends the service's session meanwhile: the payment is rolled back, and
// the service cannot know it. Its answer is 503; the retry under the same key
// records the payment, once.
TEST(PostgresFailure, AConnectionLostDuringCommitAnswers503AndTheKeyedRetryRecordsItOnce) {
  auto& cluster = shared_cluster();
  const auto db = cluster.create_database();
  ServiceProcess service({"--database", db.uri, "--seed", "demo"});
  cluster.query(db.name,
                "CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN PERFORM pg_sleep(5); RETURN NULL; END $$");
  cluster.query(db.name,
                "CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON transactions "
                "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()");

  const Payment payment{demo_invoice(12), "card", 4.0, "POS-cut"};
  auto answer = std::async(std::launch::async, [&] {
    HttpClient http(service.host(), service.port());
    CollectionsClient api(http);
    return api.record_payment(payment, "cut-during-commit");
  });
  ASSERT_TRUE(eventually(cluster, db.name,
                         "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE query = 'COMMIT' "
                         "AND state = 'active' AND application_name = 'zuvo-collections')",
                         10s));
  cluster.query(db.name,
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                "WHERE query = 'COMMIT' AND application_name = 'zuvo-collections'");
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  const auto lost = answer.get();
  EXPECT_EQ(lost.status, 503) << lost.error;
  EXPECT_EQ(cluster.query(db.name, "SELECT COUNT(*) FROM transactions"), "0");

  cluster.query(db.name, "DROP TRIGGER slow_commit ON transactions");
  HttpClient http(service.host(), service.port());
  CollectionsClient api(http);
  const auto retried = api.record_payment(payment, "cut-during-commit");
  EXPECT_EQ(retried.status, 201) << retried.error;
  EXPECT_EQ(api.record_payment(payment, "cut-during-commit").status, 200);
  EXPECT_EQ(cluster.query(db.name, "SELECT COUNT(*) FROM transactions"), "1");
}

TEST(PostgresFailure, AStatementHeldUpByAnotherProgramsLockEndsAtTheStatementTimeoutWith503) {
  auto& cluster = shared_cluster();
  const auto db = cluster.create_database();
  ServiceProcess service({"--database", db.uri, "--seed", "demo", "--statement-timeout", "1"});
  HttpClient http(service.host(), service.port());
  CollectionsClient api(http);
  {
    OtherProgram other(db.uri);
    other.run("BEGIN");
    other.run("SELECT * FROM invoices WHERE id = '" + demo_invoice(20) + "' FOR UPDATE");
    const auto asked = Clock::now();
    const auto held = api.record_payment({demo_invoice(20), "cash", 2.0, "held"});
    EXPECT_LT(Clock::now() - asked, 1s + 1500ms);
    EXPECT_EQ(held.status, 503) << held.error;
    // Reads take no row locks: they go on meanwhile.
    EXPECT_EQ(api.get_invoice(demo_invoice(20)).status, 200);
  }
  const auto freed = api.record_payment({demo_invoice(20), "cash", 2.0, "freed"});
  EXPECT_EQ(freed.status, 201) << freed.error;
  EXPECT_EQ(cluster.query(db.name, "SELECT string_agg(reference, ',') FROM transactions"), "freed");
}

}  // namespace
}  // namespace collections::testing
