// Several service processes on one PostgreSQL database: they migrate and
// seed it once, each answers with what any of them recorded, racing payments
// never over-pay an invoice, one idempotency key records one payment whichever
// processes it reaches, and a process killed mid-stream loses nothing it
// acknowledged.

#include <signal.h>

#include <atomic>
#include <latch>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "support/postgres_cluster.hpp"
#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

// Fixture in which each test gets a fresh database from the shared cluster, created as the fixture
// is built, and start() fills instances, which owns the service processes for the rest of the
// test.
class SeveralInstances : public ::testing::Test {
 protected:
  // Starts count processes on the test's database, all at once.
  void start(int count) {
    // Each thread writes only its own slot of started, so the vector needs no lock; only the
    // shared failure string is guarded.
    std::vector<std::unique_ptr<ServiceProcess>> started(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::string failure;
    for (int i = 0; i < count; ++i) {
      // All constructors run at the same time, so the processes race to migrate and seed the same
      // empty database; the first test depends on that race.
      threads.emplace_back([&, i] {
        try {
          started[static_cast<std::size_t>(i)] = std::make_unique<ServiceProcess>(
              std::vector<std::string>{"--database", db.uri, "--seed", "demo"});
        } catch (const std::exception& e) {
          // Several starts may fail at once; the lock keeps their writes from overlapping, and
          // only the last message is kept.
          std::lock_guard lock(mutex);
          failure = e.what();
        }
      });
    }
    for (auto& t : threads) t.join();
    // A failed ASSERT only returns from start(), so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_TRUE(failure.empty()) << failure;
    // instances is filled only once every process has started, so a test never sees a partial set.
    instances = std::move(started);
  }

  // The index wraps, so with three processes instance(5) is process 2; loops use this to spread
  // clients round-robin. Call it only after start(), because with no instances the modulo divides
  // by zero.
  ServiceProcess& instance(std::size_t i) { return *instances[i % instances.size()]; }
  // Goes straight to the database rather than through a service and returns the result as text, so
  // counts are compared as strings such as "1000".
  std::string sql(const std::string& text) { return shared_cluster().query(db.name, text); }

  TestDatabase db = shared_cluster().create_database();
  std::vector<std::unique_ptr<ServiceProcess>> instances;
};

TEST_F(SeveralInstances, StartingTogetherOnAnEmptyDatabaseMigrateAndSeedItOnce) {
  ASSERT_NO_FATAL_FAILURE(start(3));
  // Each migration must be recorded exactly once and in order, even though three processes tried
  // to apply it.
  EXPECT_EQ(sql("SELECT string_agg(version::text, ',' ORDER BY version) FROM schema_migrations"),
            "1,2");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM invoices"), "1000");
  int seeded = 0;
  // Counts the processes whose output reports the seeding; exactly one of the three may have done
  // it.
  for (const auto& i : instances) seeded += i->output().find("seeded 1000") != std::string::npos;
  EXPECT_EQ(seeded, 1);
}

TEST_F(SeveralInstances, APaymentAcknowledgedByOneIsInTheNextListAndSummaryOfAnother) {
  ASSERT_NO_FATAL_FAILURE(start(3));
  std::vector<std::unique_ptr<HttpClient>> http;
  for (std::size_t i = 0; i < 3; ++i) {
    http.push_back(std::make_unique<HttpClient>(instance(i).host(), instance(i).port()));
  }
  // Roles rotate each round: in round 4 the payer is http[1], the lister http[2] and the summer
  // http[0], so every process both writes and reads across the rounds.
  for (int n = 0; n < 12; ++n) {
    const auto by = static_cast<std::size_t>(n);
    CollectionsClient payer(*http[by % 3]), lister(*http[(by + 1) % 3]),
        summer(*http[(by + 2) % 3]);
    // Each reader has answered before, so an answer kept from then would show.
    ASSERT_EQ(lister.list_transactions().status, 200);
    ASSERT_EQ(summer.summary().status, 200);
    // Each round pays a different invoice (100 to 111), so no invoice is paid twice.
    const auto paid = payer.record_payment({demo_invoice(100 + n), "momo", 1.25});
    ASSERT_EQ(paid.status, 201) << paid.error;

    const auto list = *lister.list_transactions().value;
    ASSERT_FALSE(list.empty());
    // The newest transaction must head the list that another process returns.
    EXPECT_EQ(list.front().id, paid.value->id) << "round " << n;
    const auto summary = summer.summary().json();
    // The momo count must grow by one each round: 1 after round 0 and 12 after round 11.
    EXPECT_EQ(summary["channels"]["momo"]["count"], n + 1) << summary.dump();
  }
}

TEST_F(SeveralInstances, FortyClientsRacingForTheLastHalfCediRecordExactlyOnePayment) {
  ASSERT_NO_FATAL_FAILURE(start(3));
  HttpClient first(instance(0).host(), instance(0).port());
  CollectionsClient api(first);
  for (int round = 0; round < 3; ++round) {
    const auto invoice = *api.get_invoice(demo_invoice(200 + round)).value;
    // Pays all but 0.5 in cash first, so only half a unit is left open for the race that follows.
    ASSERT_EQ(api.record_payment({invoice.id, "cash", invoice.amount - 0.5}).status, 201);

    constexpr int kClients = 40;
    std::vector<std::unique_ptr<HttpClient>> connections;
    for (int c = 0; c < kClients; ++c) {
      // The 40 clients are spread round-robin over the three processes: 14 go to process 0 and 13
      // each to processes 1 and 2.
      auto& to = instance(static_cast<std::size_t>(c));
      connections.push_back(std::make_unique<HttpClient>(to.host(), to.port()));
      // The connection is opened and used before the latch, so connect time does not stagger the
      // start of the race.
      connections.back()->request("GET", "/api/summary");  // connected before the start
    }
    // Every thread waits at the latch until all 40 have arrived, so the payments are sent as close
    // together as the scheduler allows.
    std::latch go(kClients);
    std::vector<int> statuses(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
      threads.emplace_back([&, c] {
        CollectionsClient client(*connections[static_cast<std::size_t>(c)]);
        go.arrive_and_wait();
        // All 40 send the same 0.5 card payment with reference "race"; only one can fit in what is
        // left of the invoice.
        statuses[static_cast<std::size_t>(c)] =
            client.record_payment({invoice.id, "card", 0.5, "race"}).status;
      });
    }
    for (auto& t : threads) t.join();

    std::map<int, int> counts;
    for (int s : statuses) ++counts[s];
    EXPECT_EQ(counts[201], 1) << "round " << round;
    // Each loser must get a 409 and nothing else, so 1 + 39 statuses account for all 40.
    EXPECT_EQ(counts[409], kClients - 1) << "round " << round;
    const auto after = *api.get_invoice(invoice.id).value;
    EXPECT_EQ(after.status, "Paid");
    EXPECT_EQ(after.paid, invoice.total);
    // Exactly two rows may exist for the invoice: the cash payment that set up the race and the
    // one winning card payment.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM transactions t JOIN invoices i ON i.seq = t.invoice_seq "
                  "WHERE i.id = '" +
                  invoice.id + "'"),
              "2");
  }
}

TEST_F(SeveralInstances, OneKeySentToTwoInstancesAtOnceRecordsOnePaymentThatEveryAnswerNames) {
  ASSERT_NO_FATAL_FAILURE(start(2));
  // Ten copies are sent per round and instance(c) alternates, so each of the two processes
  // receives five of them.
  constexpr int kCopies = 10;
  for (int round = 0; round < 5; ++round) {
    // The reference changes every round, so the count by reference at the end of a round sees only
    // that round's payment.
    const Payment payment{demo_invoice(300 + round), "momo", 2.75, "MM-" + std::to_string(round)};
    const auto key = "two-instances-" + std::to_string(round);
    std::vector<std::unique_ptr<HttpClient>> connections;
    for (int c = 0; c < kCopies; ++c) {
      auto& to = instance(static_cast<std::size_t>(c));
      connections.push_back(std::make_unique<HttpClient>(to.host(), to.port()));
      connections.back()->request("GET", "/api/summary");
    }
    std::latch go(kCopies);
    std::vector<Answer<Transaction>> answers(kCopies);
    std::vector<std::thread> threads;
    for (int c = 0; c < kCopies; ++c) {
      threads.emplace_back([&, c] {
        CollectionsClient client(*connections[static_cast<std::size_t>(c)]);
        go.arrive_and_wait();
        answers[static_cast<std::size_t>(c)] = client.record_payment(payment, key);
      });
    }
    for (auto& t : threads) t.join();

    std::set<std::string> named;
    int created = 0;
    for (const auto& a : answers) {
      // The first request to finish gets 201 and every replay gets 200; any other status, for
      // example a conflict, fails the round.
      ASSERT_TRUE(a.status == 200 || a.status == 201) << a.status << " " << a.error;
      // The set collects the transaction id from every answer; a second id would mean that two
      // payments were recorded.
      named.insert(a.value->id);
      created += a.status == 201;
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(named.size(), 1u);
    EXPECT_EQ(
        sql("SELECT COUNT(*) FROM transactions WHERE reference = '" + payment.reference + "'"),
        "1");
  }
}

// Each agent sends its payments under keys of its own; when the process it
// uses is killed, it sends what was not acknowledged again, under the same
// keys, to the other process.
TEST_F(SeveralInstances, SigkillDuringAStreamLosesNoAcknowledgedPaymentAndRecordsNoneTwice) {
  // Two processes are started: agents begin on process 0 and move to process 1 once it is killed.
  ASSERT_NO_FATAL_FAILURE(start(2));
  constexpr int kAgents = 6;
  constexpr int kPayments = 60;
  std::mutex mutex;
  // Shared by all agent threads under the mutex; a key is added once its payment is acknowledged.
  std::map<std::string, std::string> acknowledged;  // key -> transaction id
  // Counts every acknowledgment, including those after the kill; the main thread watches it to
  // decide when to kill process 0.
  std::atomic<int> before_kill{0};
  std::vector<std::thread> threads;
  for (int a = 0; a < kAgents; ++a) {
    threads.emplace_back([&, a] {
      auto http = std::make_unique<HttpClient>(instance(0).host(), instance(0).port());
      bool moved = false;
      for (int i = 0; i < kPayments; ++i) {
        // The key also serves as the payment reference, so counting distinct references at the end
        // counts distinct keys.
        const auto key = "stream-" + std::to_string(a) + "-" + std::to_string(i);
        // Agent a cycles through its own ten invoices, 400+a*10 to 400+a*10+9, so no two agents
        // share an invoice; each invoice receives 6 payments of 0.05.
        const Payment payment{demo_invoice(400 + a * 10 + i % 10), "cash", 0.05, key};
        // A payment gets at most three tries; if none is acknowledged its key never enters
        // acknowledged, and the size check at the end fails.
        for (int attempt = 0; attempt < 3; ++attempt) {
          try {
            CollectionsClient client(*http);
            const auto answer = client.record_payment(payment, key);
            if (answer.status == 200 || answer.status == 201) {
              std::lock_guard lock(mutex);
              acknowledged[key] = answer.value->id;
              ++before_kill;
              break;
            }
          } catch (const std::exception&) {
          }
          // The agent moves only once, after its first failed try of any kind; later failures
          // retry on the second process with the same key.
          if (!moved) {  // the first process is gone: go on with the second
            http = std::make_unique<HttpClient>(instance(1).host(), instance(1).port());
            moved = true;
          }
        }
      }
    });
  }
  // Waits until a quarter of the 6 * 60 = 360 payments (90) have been acknowledged, or until 20
  // seconds have passed, and then kills process 0 either way.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (before_kill < kAgents * kPayments / 4 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // SIGKILL cannot be caught, so process 0 stops wherever it is, possibly in the middle of a
  // request.
  kill(instance(0).pid(), SIGKILL);
  for (auto& t : threads) t.join();

  // Every one of the 360 payments must have been acknowledged by one of the two processes.
  EXPECT_EQ(acknowledged.size(), static_cast<std::size_t>(kAgents * kPayments));
  // The row count must equal the number of payments, so no retry recorded a payment twice.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM transactions"), std::to_string(kAgents * kPayments));
  EXPECT_EQ(sql("SELECT COUNT(DISTINCT reference) FROM transactions"),
            std::to_string(kAgents * kPayments));
  std::string ids;
  // Builds a quoted, comma-separated list such as 'a','b' for the IN clause.
  for (const auto& [key, id] : acknowledged) ids += (ids.empty() ? "'" : ",'") + id + "'";
  // Every transaction id that a client was given must exist in the database.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM transactions WHERE id IN (" + ids + ")"),
            std::to_string(acknowledged.size()));
  // Every invoice's paid total is the sum of its payments.
  EXPECT_EQ(
      sql("SELECT COUNT(*) FROM invoices i WHERE paid_pesewas <> (SELECT "
          "COALESCE(SUM(amount_pesewas), 0) FROM transactions t WHERE t.invoice_seq = i.seq)"),
      "0");
}

}  // namespace
}  // namespace collections::testing
