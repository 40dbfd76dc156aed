// Recording payments through HTTP: the record that comes back, the invoice's
// balance and status, exact money, and every refusal.

#include <regex>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using PaymentTest = SeededService;
INSTANTIATE_TEST_SUITE_P(Stores, PaymentTest, every_store(), store_name);

TEST_P(PaymentTest, APaymentIsRecordedOnItsInvoiceUntilTheInvoiceIsPaid) {
  const auto invoice = *api.get_invoice(demo_invoice(10)).value;
  const auto before = std::chrono::system_clock::now();
  const auto recorded =
      api.record_payment({invoice.id, "momo", 20.5, "MoMo 0241234567", "Ama Owusu"});
  ASSERT_EQ(recorded.status, 201) << recorded.error;
  const auto& t = *recorded.value;
  EXPECT_TRUE(std::regex_match(t.id, std::regex("TXN-[0-9]{5,}"))) << t.id;
  EXPECT_EQ(t.invoiceId, invoice.id);
  EXPECT_EQ(t.patientName, invoice.patientName);
  EXPECT_EQ(t.patientId, invoice.patientId);
  EXPECT_EQ(t.service, invoice.service);
  EXPECT_EQ(t.channel, "momo");
  EXPECT_EQ(t.reference, "MoMo 0241234567");
  EXPECT_EQ(t.amount, 20.5);
  EXPECT_EQ(t.agent, "Ama Owusu");
  ASSERT_TRUE(std::regex_match(t.time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
      << t.time;
  std::tm parts{};
  strptime(t.time.c_str(), "%Y-%m-%dT%H:%M:%S", &parts);
  const auto at = std::chrono::system_clock::from_time_t(timegm(&parts));
  EXPECT_LE(std::chrono::abs(at - before), std::chrono::seconds(5));

  const auto part_paid = *api.get_invoice(invoice.id).value;
  EXPECT_EQ(part_paid.status, "Part-paid");
  EXPECT_EQ(cedis(part_paid.amount), cedis(invoice.total - 20.5));
  EXPECT_EQ(part_paid.paid, 20.5);

  const auto rest = api.record_payment({invoice.id, "cash", part_paid.amount, ""});
  ASSERT_EQ(rest.status, 201) << rest.error;
  EXPECT_EQ(rest.value->reference, "");
  const auto paid = *api.get_invoice(invoice.id).value;
  EXPECT_EQ(paid.status, "Paid");
  EXPECT_EQ(paid.amount, 0.0);
  EXPECT_EQ(paid.paid, paid.total);

  const auto again = api.record_payment({invoice.id, "cash", 1});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.error, "Invoice " + invoice.id + " is already paid");
}

TEST_P(PaymentTest, TransactionIdsFollowEachOtherInRecordingOrder) {
  const auto first = api.record_payment({demo_invoice(11), "card", 1});
  const auto second = api.record_payment({demo_invoice(12), "cash", 1});
  ASSERT_EQ(first.status, 201);
  ASSERT_EQ(second.status, 201);
  const auto number = [](const std::string& id) { return std::stoi(id.substr(4)); };
  EXPECT_EQ(number(second.value->id), number(first.value->id) + 1);
}

// Amounts are read from the JSON text exactly; no floating-point drift.
TEST_P(PaymentTest, AmountsAreTakenToThePesewaAsWritten) {
  const struct {
    const char* text;
    const char* pesewas_paid;  // the invoice's paid total afterwards
  } cases[] = {{"0.1", "0.10"},     {"0.2", "0.30"},   {"1.5e1", "15.30"},
               {"10.500", "25.80"}, {"0.01", "25.81"}, {"1E2", "125.81"}};
  const auto invoice = demo_invoice(20);
  for (const auto& c : cases) {
    const std::string body = std::string(R"({"invoiceId":")") + invoice +
                             R"(","channel":"cash","amount":)" + c.text +
                             R"(,"reference":"","agent":"Edem Kpodo"})";
    const auto reply = http.request("POST", "/api/transactions", body);
    ASSERT_EQ(reply.status, 201) << c.text << " " << reply.body;
    EXPECT_EQ(cedis(api.get_invoice(invoice).value->paid), c.pesewas_paid) << c.text;
  }
}

TEST_P(PaymentTest, EveryRefusalNamesWhatToCorrectAndWritesNothing) {
  const auto target = *api.get_invoice(demo_invoice(30)).value;
  const auto count_before = api.list_transactions().value->size();
  const auto body = [&](const std::string& members) { return "{" + members + "}"; };
  const std::string ok_invoice = R"("invoiceId":")" + target.id + R"(")";
  const std::string rest = R"("reference":"r","agent":"Edem Kpodo")";
  const auto with = [&](const std::string& amount) {
    return body(ok_invoice + R"(,"channel":"cash","amount":)" + amount + "," + rest);
  };
  const std::string above = cedis(target.total + 0.01);
  const std::string long_text(121, 'x');

  struct Case {
    const char* name;
    std::string body;
    int status;
    std::string error;  // a part of the error text
  };
  const Case cases[] = {
      {"not JSON", R"({"invoiceId":)", 400, "not valid JSON"},
      {"an array", "[1,2]", 400, "must be a JSON object"},
      {"a string", R"("pay")", 400, "must be a JSON object"},
      {"empty body", "", 400, "not valid JSON"},
      {"a member twice", with("5").substr(0, with("5").size() - 1) + R"(,"amount":6})", 400,
       "\"amount\" more than once"},
      {"no invoiceId", body(R"("channel":"cash","amount":5,)" + rest), 400, "invoiceId"},
      {"numeric invoiceId", body(R"("invoiceId":30,"channel":"cash","amount":5,)" + rest), 400,
       "invoiceId"},
      {"blank invoiceId", body(R"("invoiceId":"  ","channel":"cash","amount":5,)" + rest), 400,
       "invoiceId"},
      {"unknown invoice",
       body(R"("invoiceId":"INV-2024-99999","channel":"cash","amount":5,)" + rest), 404,
       "Invoice INV-2024-99999 was not found"},
      {"unknown channel", body(ok_invoice + R"(,"channel":"bitcoin","amount":5,)" + rest), 400,
       "channel must be"},
      {"channel in capitals", body(ok_invoice + R"(,"channel":"Cash","amount":5,)" + rest), 400,
       "channel must be"},
      {"no channel", body(ok_invoice + R"(,"amount":5,)" + rest), 400, "channel must be"},
      {"amount as text", with(R"("5")"), 400, "amount must be a number"},
      {"amount null", with("null"), 400, "amount must be a number"},
      {"amount zero", with("0"), 400, "above 0"},
      {"amount negative", with("-5"), 400, "above 0"},
      {"three decimals", with("10.001"), 400, "at most two decimals"},
      {"a tenth of a pesewa", with("1e-3"), 400, "at most two decimals"},
      {"beyond a double", with("1e400"), 400, "out of range"},
      {"above the balance", with(above), 409, "above the balance due of GHS"},
      {"absurdly large", with("1e20"), 409, "above the balance due"},
      {"no reference", body(ok_invoice + R"(,"channel":"cash","amount":5,"agent":"E K")"), 400,
       "reference must be a string"},
      {"numeric reference",
       body(ok_invoice + R"(,"channel":"cash","amount":5,"reference":7,"agent":"E K")"), 400,
       "reference must be a string"},
      {"long reference",
       body(ok_invoice + R"(,"channel":"cash","amount":5,"reference":")" + long_text +
            R"(","agent":"E K")"),
       400, "at most 120 characters"},
      {"no agent", body(ok_invoice + R"(,"channel":"cash","amount":5,"reference":"")"), 400,
       "agent must be"},
      {"blank agent",
       body(ok_invoice + R"(,"channel":"cash","amount":5,"reference":"","agent":" \t")"), 400,
       "agent must be"},
      {"long agent",
       body(ok_invoice + R"(,"channel":"cash","amount":5,"reference":"","agent":")" +
            std::string(101, 'a') + R"(")"),
       400, "at most 100 characters"},
      {"oversized body",
       with("5").insert(1, R"("padding":")" + std::string(17 * 1024, 'p') + R"(",)"), 413,
       "larger than 16 KiB"},
  };
  for (const auto& c : cases) {
    const auto reply = http.request("POST", "/api/transactions", c.body);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    EXPECT_NE(reply.error().find(c.error), std::string::npos) << c.name << ": " << reply.body;
    EXPECT_EQ(reply.header("content-type"), "application/json; charset=utf-8") << c.name;
  }

  const auto plain_text =
      http.request("POST", "/api/transactions", with("5"), {{"Content-Type", "text/plain"}});
  EXPECT_EQ(plain_text.status, 415);
  EXPECT_NE(plain_text.error().find("Content-Type: application/json"), std::string::npos);

  const auto after = *api.get_invoice(target.id).value;
  EXPECT_EQ(after.paid, 0.0);
  EXPECT_EQ(after.status, "Unpaid");
  EXPECT_EQ(api.list_transactions().value->size(), count_before);
}

TEST_P(PaymentTest, MembersTheDeskDoesNotSendAreIgnored) {
  const auto reply = http.request(
      "POST", "/api/transactions",
      R"({"invoiceId":"INV-2024-00031","channel":"card","amount":5,"reference":"","agent":"Edem Kpodo","note":{"x":[1]}})");
  EXPECT_EQ(reply.status, 201) << reply.body;
}

}  // namespace
}  // namespace collections::testing
