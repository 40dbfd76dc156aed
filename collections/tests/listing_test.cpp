// The day's transaction list, receipts by reference and the day's summary.

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using ListingTest = SeededService;
// Runs every test here once per store from every_store(), named by store_name.
INSTANTIATE_TEST_SUITE_P(Stores, ListingTest, every_store(), store_name);

// Three payments on three invoices; the list must return them latest first, and each receipt must
// match what was recorded.
TEST_P(ListingTest, TheDayListHoldsEveryPaymentLatestFirstAndReceiptsFetchThemAgain) {
  const Payment payments[] = {{demo_invoice(40), "cash", 12.5, "slip 1", "Edem Kpodo"},
                              {demo_invoice(41), "card", 30, "POS 889", "Ama Owusu"},
                              {demo_invoice(42), "momo", 7.25, "", "Edem Kpodo"}};
  std::vector<Transaction> recorded;
  for (const auto& p : payments) {
    // Reading the list between payments must never serve a stale copy.
    api.list_transactions();
    const auto answer = api.record_payment(p);
    ASSERT_EQ(answer.status, 201) << answer.error;
    recorded.push_back(*answer.value);
  }

  const auto list = api.list_transactions();
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.value->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& listed = (*list.value)[i];
    // Reverse order: list index 0 matches the last payment, recorded[2].
    const auto& expected = recorded[2 - i];
    EXPECT_EQ(listed.id, expected.id);
    EXPECT_EQ(listed.invoiceId, expected.invoiceId);
    EXPECT_EQ(listed.agent, expected.agent);
    EXPECT_EQ(listed.amount, expected.amount);
    EXPECT_EQ(listed.time, expected.time);

    // Receipts are fetched by the transaction id.
    const auto receipt = api.get_receipt(expected.id);
    ASSERT_EQ(receipt.status, 200);
    EXPECT_EQ(receipt.value->id, expected.id);
    EXPECT_EQ(receipt.value->reference, expected.reference);
    EXPECT_EQ(receipt.value->channel, expected.channel);
    EXPECT_EQ(receipt.value->patientName, expected.patientName);
  }
}

// References match exactly: a lowercase prefix or an extra path segment is a 404 naming the
// reference as given, and a blank one is a 400 with an example.
TEST_P(ListingTest, UnknownOrBlankReceiptReferencesAreRefused) {
  const struct {
    std::string reference;
    int status;
    std::string error;
  } cases[] = {{"TXN-99999", 404, "No transaction found for TXN-99999"},
               {"txn-00001", 404, "No transaction found for txn-00001"},
               {"TXN-00001/x", 404, "No transaction found for TXN-00001/x"},
               {" ", 400, "Enter a transaction reference, such as TXN-00001"}};
  for (const auto& c : cases) {
    const auto answer = api.get_receipt(c.reference);
    EXPECT_EQ(answer.status, c.status) << c.reference;
    EXPECT_EQ(answer.error, c.error) << c.reference;
  }
}

TEST_P(ListingTest, TheSummaryCountsAndTotalsTheDayPerChannel) {
  ASSERT_EQ(api.record_payment({demo_invoice(50), "momo", 0.1}).status, 201);
  // 0.1 and 0.2 on the same channel, amounts whose sum is not exact in binary floating point.
  ASSERT_EQ(api.record_payment({demo_invoice(51), "momo", 0.2}).status, 201);
  const auto list = *api.list_transactions().value;
  const auto summary = api.summary();
  ASSERT_EQ(summary.status, 200);
  const auto json = summary.json();

  long long count = 0;
  // Amounts are counted in hundredths, rounded with llround, so 0.1 and 0.2 become 10 and 20 and
  // sum exactly to 30.
  std::map<std::string, std::pair<long long, long long>> per_channel;  // count, pesewas
  for (const auto& t : list) {
    ++count;
    auto& entry = per_channel[t.channel];
    ++entry.first;
    entry.second += std::llround(t.amount * 100);
  }
  EXPECT_EQ(json["count"].get<long long>(), count);
  // The summary's date is the first 10 characters of the latest transaction's time.
  EXPECT_EQ(json["date"].get<std::string>(), list.front().time.substr(0, 10));
  // All three channels must appear in the summary, even any with no payments today.
  for (const char* channel : {"cash", "card", "momo"}) {
    const auto& c = json["channels"][channel];
    EXPECT_EQ(c["count"].get<long long>(), per_channel[channel].first) << channel;
    // The total is converted to hundredths the same way before comparing.
    EXPECT_EQ(std::llround(c["total"].get<double>() * 100), per_channel[channel].second) << channel;
  }
}

}  // namespace
}  // namespace collections::testing
