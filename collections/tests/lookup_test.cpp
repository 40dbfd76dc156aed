// Invoice lookup by invoice number or patient ID, through HTTP.

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using LookupTest = SeededService;
INSTANTIATE_TEST_SUITE_P(Stores, LookupTest, every_store(), store_name);

TEST_P(LookupTest, TheDemoSeedHoldsAtLeast900UnpaidInvoicesOfAtLeastFiftyCedis) {
  for (int n = 1; n <= 900; ++n) {
    const auto found = api.get_invoice(demo_invoice(n));
    ASSERT_EQ(found.status, 200) << demo_invoice(n);
    const auto& invoice = *found.value;
    char patient[16];
    std::snprintf(patient, sizeof patient, "P-%05d", n);
    EXPECT_EQ(invoice.id, demo_invoice(n));
    EXPECT_EQ(invoice.patientId, patient);
    EXPECT_EQ(invoice.status, "Unpaid");
    EXPECT_GE(invoice.amount, 50.0);
    EXPECT_EQ(invoice.amount, invoice.total);
    EXPECT_EQ(invoice.paid, 0.0);
    EXPECT_FALSE(invoice.patientName.empty());
    EXPECT_FALSE(invoice.service.empty());
  }
}

TEST_P(LookupTest, APatientIdFindsTheOldestOpenInvoiceThenTheNewestOnceAllArePaid) {
  // P-00002 was seen twice: INV-2024-00002 and, as a returning patient, INV-2024-00962.
  const auto first = api.get_invoice("P-00002");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.value->id, "INV-2024-00002");
  const auto second = api.get_invoice("INV-2024-00962");
  ASSERT_EQ(second.status, 200);
  ASSERT_EQ(second.value->patientId, "P-00002");

  ASSERT_EQ(api.record_payment({"INV-2024-00002", "cash", first.value->amount}).status, 201);
  EXPECT_EQ(api.get_invoice("P-00002").value->id, "INV-2024-00962");

  ASSERT_EQ(api.record_payment({"INV-2024-00962", "card", 1}).status, 201);
  const auto part_paid = api.get_invoice("P-00002");
  EXPECT_EQ(part_paid.value->status, "Part-paid");
  ASSERT_EQ(api.record_payment({"INV-2024-00962", "momo", part_paid.value->amount}).status, 201);

  const auto all_paid = api.get_invoice("P-00002");
  ASSERT_EQ(all_paid.status, 200);
  EXPECT_EQ(all_paid.value->id, "INV-2024-00962");
  EXPECT_EQ(all_paid.value->status, "Paid");
  EXPECT_EQ(all_paid.value->amount, 0.0);
}

TEST_P(LookupTest, LookupTextsAreAnsweredOrRefusedByName) {
  struct Case {
    std::string query;
    int status;
    std::string found_or_error;  // the invoice id, or the error text
  };
  const Case cases[] = {
      {"INV-2024-00847", 200, "INV-2024-00847"},
      {"P-00847", 200, "INV-2024-00847"},
      {"  INV-2024-00847 ", 200, "INV-2024-00847"},  // the desk sends blanks as typed
      {"INV-2024-99999", 404, "No invoice found for INV-2024-99999"},
      {"P-99999", 404, "No invoice found for P-99999"},
      {"inv-2024-00847", 404, "No invoice found for inv-2024-00847"},
      {"INV/2024/00847", 404, "No invoice found for INV/2024/00847"},
      {"' OR '1'='1", 404, "No invoice found for ' OR '1'='1"},
      {"Ama Mensah\xc3\xa9", 404, "No invoice found for Ama Mensah\xc3\xa9"},
      {"   ", 400, "Enter an invoice number or patient ID"},
  };
  for (const auto& c : cases) {
    const auto answer = api.get_invoice(c.query);
    EXPECT_EQ(answer.status, c.status) << c.query;
    EXPECT_EQ(answer.status == 200 ? answer.value->id : answer.error, c.found_or_error) << c.query;
  }
}

}  // namespace
}  // namespace collections::testing
