// SIGKILL in the middle of a burst of payments, then a restart on the same
// database: every acknowledged payment is there, and every invoice's balance
// agrees with its payments (nothing half-written).

#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

struct Acknowledged {
  std::string id, invoice;
  long long pesewas;
};

// Pays small amounts on a few invoices from several connections until the
// service goes away; returns what it acknowledged.
std::vector<Acknowledged> pay_until_killed(const ServiceProcess& service, int first_invoice,
                                           std::chrono::milliseconds before_kill) {
  std::mutex mutex;
  std::vector<Acknowledged> acknowledged;
  std::atomic<bool> killed{false};
  std::vector<std::thread> threads;
  for (int agent = 0; agent < 8; ++agent) {
    threads.emplace_back([&, agent] {
      HttpClient http(service.host(), service.port());
      CollectionsClient api(http);
      for (int i = 0; i < 100000 && !killed; ++i) {
        const auto invoice = demo_invoice(first_invoice + (agent * 7 + i) % 20);
        const long long pesewas = 5 + (i * 13 + agent) % 95;
        try {
          const auto answer =
              api.record_payment({invoice, "momo", static_cast<double>(pesewas) / 100, "burst"});
          if (answer.status != 201) continue;
          std::lock_guard lock(mutex);
          acknowledged.push_back({answer.value->id, invoice, pesewas});
        } catch (const std::exception&) {
          return;  // the service is gone
        }
      }
    });
  }
  std::this_thread::sleep_for(before_kill);
  kill(service.pid(), SIGKILL);
  killed = true;
  for (auto& t : threads) t.join();
  return acknowledged;
}

std::string integrity_of(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
  std::string result = sqlite3_step(statement) == SQLITE_ROW
                           ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                           : "no answer";
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

TEST(CrashTest, AcknowledgedPaymentsSurviveAKillAndBalancesAgreeWithPayments) {
  TempDir dir;
  const auto database = dir.file("c.db");
  std::vector<Acknowledged> all;
  for (int round = 0; round < 3; ++round) {
    ServiceProcess service({"--database", database, "--seed", "demo"});
    auto acknowledged =
        pay_until_killed(service, 100, std::chrono::milliseconds(300 + 150 * round));
    EXPECT_GT(acknowledged.size(), 0u) << "round " << round;
    EXPECT_EQ(service.stop(SIGKILL), 128 + SIGKILL);
    all.insert(all.end(), acknowledged.begin(), acknowledged.end());
  }

  ServiceProcess restarted({"--database", database});
  HttpClient http(restarted.host(), restarted.port());
  CollectionsClient api(http);
  for (const auto& a : all) {
    const auto receipt = api.get_receipt(a.id);
    ASSERT_EQ(receipt.status, 200) << a.id << " was acknowledged but is gone";
    EXPECT_EQ(receipt.value->invoiceId, a.invoice);
    EXPECT_EQ(std::llround(receipt.value->amount * 100), a.pesewas);
  }

  std::map<std::string, long long> paid_per_invoice;
  const auto list = *api.list_transactions().value;
  for (const auto& t : list) paid_per_invoice[t.invoiceId] += std::llround(t.amount * 100);
  EXPECT_GE(list.size(), all.size());
  // At most one payment per connection can be committed without its answer arriving.
  EXPECT_LE(list.size(), all.size() + 3 * 8);
  for (int n = 100; n < 120; ++n) {
    const auto invoice = *api.get_invoice(demo_invoice(n)).value;
    const auto paid = paid_per_invoice[invoice.id];
    EXPECT_EQ(std::llround(invoice.paid * 100), paid) << invoice.id;
    EXPECT_EQ(std::llround(invoice.amount * 100), std::llround(invoice.total * 100) - paid);
    const auto total = std::llround(invoice.total * 100);
    EXPECT_EQ(invoice.status, paid == 0       ? "Unpaid"
                              : paid == total ? "Paid"
                                              : "Part-paid")
        << invoice.id;
  }
  EXPECT_EQ(restarted.stop(SIGTERM), 0);
  EXPECT_EQ(integrity_of(database), "ok");
}

// A key is written with its payment, so it is as durable as the payment: a
// retry after the service was killed and started again still gets the payment.
TEST(CrashTest, AKeyOutlivesAKillOfTheService) {
  TempDir dir;
  const auto database = dir.file("c.db");
  const Payment payment{demo_invoice(130), "momo", 4.2, "before the kill"};
  std::string recorded;
  {
    ServiceProcess service({"--database", database, "--seed", "demo"});
    HttpClient http(service.host(), service.port());
    const auto first = CollectionsClient(http).record_payment(payment, "survivor");
    ASSERT_EQ(first.status, 201) << first.error;
    recorded = first.value->id;
    EXPECT_EQ(service.stop(SIGKILL), 128 + SIGKILL);
  }
  ServiceProcess restarted({"--database", database});
  HttpClient http(restarted.host(), restarted.port());
  CollectionsClient api(http);
  const auto again = api.record_payment(payment, "survivor");
  EXPECT_EQ(again.status, 200) << again.error;
  EXPECT_EQ(again.value->id, recorded);
  EXPECT_EQ(api.record_payment({demo_invoice(130), "momo", 4.3}, "survivor").status, 422);
  EXPECT_EQ(api.get_invoice(demo_invoice(130)).value->paid, 4.2);
}

}  // namespace
}  // namespace collections::testing
