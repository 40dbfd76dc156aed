// Many agents paying the same invoice at once: together they can never pay
// more than it is worth, and every acknowledged payment is on the list.

#include <latch>
#include <mutex>
#include <thread>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using ConcurrencyTest = SeededService;
// Every test here runs once for each store that every_store yields.
INSTANTIATE_TEST_SUITE_P(Stores, ConcurrencyTest, every_store(), store_name);

TEST_P(ConcurrencyTest, ParallelPaymentsNeverExceedTheInvoiceAndNoneIsLost) {
  const auto invoice = *api.get_invoice(demo_invoice(500)).value;
  // The total is converted to pesewas with rounding: 123.45 becomes 12345, not 12344.
  const long long total = std::llround(invoice.total * 100);
  // A share that does not divide the total, so the last payments must be refused.
  const long long share = total / 7 + 3;
  const int agents = 16;

  std::mutex mutex;
  std::vector<Transaction> acknowledged;
  std::vector<std::string> unexpected;
  std::vector<std::thread> threads;
  for (int a = 0; a < agents; ++a) {
    threads.emplace_back([&, a] {
      // Each thread has its own HTTP connection, so its requests really run alongside the others'.
      HttpClient own(service().host(), service().port());
      CollectionsClient client(own);
      // Sixteen agents with ten attempts each make far more requests than the payments that fit.
      for (int attempt = 0; attempt < 10; ++attempt) {
        const auto answer =
            client.record_payment({invoice.id, "cash", static_cast<double>(share) / 100, "",
                                   "Agent " + std::to_string(a)});
        std::lock_guard lock(mutex);
        if (answer.status == 201) {
          acknowledged.push_back(*answer.value);
        } else if (answer.status == 409) {
          // The thread treats 409 as the refusal of a payment beyond the balance and stops.
          return;
        } else {
          unexpected.push_back(std::to_string(answer.status) + " " + answer.error);
        }
      }
    });
  }
  for (auto& t : threads) t.join();

  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  long long sum = 0;
  for (const auto& t : acknowledged) sum += std::llround(t.amount * 100);
  // The number of successes must be exactly total / share. Any refusal while there was still room
  // would fail this check.
  EXPECT_EQ(acknowledged.size(), static_cast<std::size_t>(total / share));
  EXPECT_LE(sum, total);

  const auto after = *api.get_invoice(invoice.id).value;
  EXPECT_EQ(std::llround(after.paid * 100), sum);
  EXPECT_EQ(std::llround(after.amount * 100), total - sum);
  // A balance below one share means no payment that still fitted was turned away.
  EXPECT_LT(std::llround(after.amount * 100), share);

  const auto list = *api.list_transactions().value;
  for (const auto& t : acknowledged) {
    const auto listed =
        std::find_if(list.begin(), list.end(), [&](const auto& l) { return l.id == t.id; });
    ASSERT_NE(listed, list.end()) << t.id;
    EXPECT_EQ(listed->invoiceId, invoice.id);
  }
  // A set collapses duplicate ids, so a smaller size means two payments shared an id.
  std::set<std::string> ids;
  for (const auto& t : acknowledged) ids.insert(t.id);
  EXPECT_EQ(ids.size(), acknowledged.size()) << "a transaction id was given out twice";
}

// Twenty copies of one payment under one key, released together, as a desk
// and its retries might send them: one payment is recorded, and every answer
// names it.
TEST_P(ConcurrencyTest, OneKeySentTwentyTimesAtOnceRecordsOnePayment) {
  constexpr int kCopies = 20;
  for (int round = 0; round < 3; ++round) {
    // Each round uses a fresh invoice, so a round's count is not mixed with earlier payments.
    const auto invoice = demo_invoice(510 + round);
    const Payment payment{invoice, "card", 3.5, "POS race", "Edem Kpodo"};
    const auto key = "race-" + std::to_string(round);

    std::vector<std::unique_ptr<HttpClient>> connections;
    for (int i = 0; i < kCopies; ++i) {
      connections.push_back(std::make_unique<HttpClient>(service().host(), service().port()));
      // Connecting beforehand means connection setup does not stagger the simultaneous start.
      connections.back()->request("GET", "/api/summary");  // connected before the start
    }
    // The latch releases the twenty threads only once every one of them has arrived.
    std::latch start(kCopies);
    std::vector<Answer<Transaction>> answers(kCopies);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCopies; ++i) {
      threads.emplace_back([&, i] {
        CollectionsClient client(*connections[i]);
        start.arrive_and_wait();
        // Each thread writes only its own slot, so no lock is needed.
        answers[i] = client.record_payment(payment, key);
      });
    }
    for (auto& t : threads) t.join();

    const auto list = *api.list_transactions().value;
    std::vector<Transaction> recorded;
    std::copy_if(list.begin(), list.end(), std::back_inserter(recorded),
                 [&](const Transaction& t) { return t.invoiceId == invoice; });
    ASSERT_EQ(recorded.size(), 1u) << "round " << round;
    int created = 0;
    for (const auto& a : answers) {
      // 201 marks the one request that recorded the payment; 200 marks a replay naming the same
      // payment.
      ASSERT_TRUE(a.status == 200 || a.status == 201) << a.status << " " << a.error;
      EXPECT_EQ(a.value->id, recorded.front().id);
      created += a.status == 201;
    }
    EXPECT_EQ(created, 1) << "round " << round;
    // The invoice must show 3.5 paid exactly once, not once per copy.
    EXPECT_EQ(api.get_invoice(invoice).value->paid, 3.5);
  }
}

}  // namespace
}  // namespace collections::testing
