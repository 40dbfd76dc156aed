// Payments under an Idempotency-Key: a retry of the same payment records
// nothing and is given the payment already made; another payment under a used
// key, and a malformed key, are refused without recording anything.

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

using IdempotencyTest = SeededService;
// Runs every test in this file once per store from every_store(), with store_name naming each run;
// the bodies use the SeededService members api, http and service().
INSTANTIATE_TEST_SUITE_P(Stores, IdempotencyTest, every_store(), store_name);

// Builds the raw request text by hand, so the Idempotency-Key value goes onto the wire exactly as
// given, control bytes included; Content-Length is body.size() in bytes, so a 40-byte body gives
// "Content-Length: 40".
std::string keyed_post(const std::string& body, const std::string& key) {
  return "POST /api/transactions HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Idempotency-Key: " +
         key + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each call lists every transaction again and keeps those of one invoice, so a count taken before
// and after a request reflects the store at that moment.
class PaymentsOf {
 public:
  PaymentsOf(CollectionsClient& api, std::string invoice)
      : api_(api), invoice_(std::move(invoice)) {}
  std::vector<Transaction> operator()() const {
    // list.value is dereferenced without checking the status, so the listing is assumed to
    // succeed.
    const auto list = api_.list_transactions();
    std::vector<Transaction> found;
    for (const auto& t : *list.value) {
      if (t.invoiceId == invoice_) found.push_back(t);
    }
    return found;
  }

 private:
  // Held by reference: the client must outlive this object.
  CollectionsClient& api_;
  std::string invoice_;
};

// Checks every field, time included, so a retry answer that differs from the stored record in any
// way fails the test.
void expect_same_record(const Transaction& a, const Transaction& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.invoiceId, b.invoiceId);
  EXPECT_EQ(a.patientName, b.patientName);
  EXPECT_EQ(a.channel, b.channel);
  EXPECT_EQ(a.reference, b.reference);
  EXPECT_EQ(a.amount, b.amount);
  EXPECT_EQ(a.agent, b.agent);
  EXPECT_EQ(a.time, b.time);
}

// One payment is sent three times under one key: once as recorded, once as a retry, and once
// written differently. Only one transaction may result, and the invoice shows 12.5 paid.
TEST_P(IdempotencyTest, ARetryOfTheSamePaymentIsGivenThePaymentAlreadyMade) {
  const auto invoice = *api.get_invoice(demo_invoice(40)).value;
  const PaymentsOf payments(api, invoice.id);
  const Payment payment{invoice.id, "momo", 12.5, "MM-0244 1", "Ama Owusu"};
  // The first use of a key records the payment and answers 201 Created.
  const auto first = api.record_payment(payment, "6f1c0f3e-8a4b-4c61-9d2f-0b7a3e5c9d10");
  ASSERT_EQ(first.status, 201) << first.error;

  // The same payment under the same key answers 200 rather than 201 and carries the record already
  // stored.
  const auto again = api.record_payment(payment, "6f1c0f3e-8a4b-4c61-9d2f-0b7a3e5c9d10");
  ASSERT_EQ(again.status, 200) << again.error;
  expect_same_record(*again.value, *first.value);

  // The same payment written another way: members reordered, the amount
  // spelled differently, a member the service ignores.
  const auto rewritten = http.request(
      "POST", "/api/transactions",
      R"({"agent":"Ama Owusu","amount":1.250e1,"reference":"MM-0244 1","channel":"momo","note":1,)"
      R"("invoiceId":")" +
          invoice.id + R"("})",
      {{"Content-Type", "application/json"},
       {"Idempotency-Key", "6f1c0f3e-8a4b-4c61-9d2f-0b7a3e5c9d10"}});
  // The body differs in member order, in the amount's spelling (1.250e1 is 12.5) and by an extra
  // member, yet it counts as the same payment, so parsed values are compared rather than the
  // request text.
  ASSERT_EQ(rewritten.status, 200) << rewritten.body;
  EXPECT_EQ(transaction_from(rewritten.json()).id, first.value->id);

  // Three requests so far, one transaction.
  EXPECT_EQ(payments().size(), 1u);
  // paid equals the single amount, so neither retry added to the invoice.
  EXPECT_EQ(api.get_invoice(invoice.id).value->paid, 12.5);

  // Keys are compared exactly: another spelling is another payment.
  const auto other_case = api.record_payment(payment, "6F1C0F3E-8A4B-4C61-9D2F-0B7A3E5C9D10");
  // The uppercase key is a new key: 201, a new id and a second transaction.
  EXPECT_EQ(other_case.status, 201);
  EXPECT_NE(other_case.value->id, first.value->id);
  EXPECT_EQ(payments().size(), 2u);
}

// The first payment clears the invoice. Its retry still gets 200 even though a fresh payment of
// that amount would now exceed the balance, while the same payment under a new key gets 409.
TEST_P(IdempotencyTest, ARetryAfterThePaymentPaidTheInvoiceOffStillGetsItsPayment) {
  const auto invoice = *api.get_invoice(demo_invoice(41)).value;
  const Payment whole{invoice.id, "cash", invoice.amount};
  ASSERT_EQ(api.record_payment(whole, "whole-41").status, 201);
  const auto again = api.record_payment(whole, "whole-41");
  EXPECT_EQ(again.status, 200) << again.error;
  EXPECT_EQ(api.record_payment(whole, "whole-41-b").status, 409);
  // Only the first payment was recorded.
  EXPECT_EQ(PaymentsOf(api, invoice.id)().size(), 1u);
}

TEST_P(IdempotencyTest, AnotherPaymentUnderAUsedKeyIsRefusedAndRecordsNothing) {
  const auto invoice = demo_invoice(42);
  const Payment original{invoice, "card", 20, "POS 1", "Edem Kpodo"};
  const auto first = api.record_payment(original, "used-key");
  ASSERT_EQ(first.status, 201) << first.error;

  // Each case changes one thing and reuses the key. The reference case differs only by a trailing
  // space, and the amount case by 0.01; the 1e15 amount would be refused on its own.
  const struct {
    const char* changed;
    Payment payment;
  } cases[] = {
      {"invoice", {demo_invoice(43), "card", 20, "POS 1", "Edem Kpodo"}},
      {"channel", {invoice, "cash", 20, "POS 1", "Edem Kpodo"}},
      {"amount", {invoice, "card", 20.01, "POS 1", "Edem Kpodo"}},
      {"reference", {invoice, "card", 20, "POS 1 ", "Edem Kpodo"}},
      {"empty reference", {invoice, "card", 20, "", "Edem Kpodo"}},
      {"agent", {invoice, "card", 20, "POS 1", "Ama Owusu"}},
      {"amount above any balance", {invoice, "card", 1e15, "POS 1", "Edem Kpodo"}},
  };
  for (const auto& c : cases) {
    const auto reply = api.record_payment(c.payment, "used-key");
    // Every variant gets 422 naming the key as used, the oversized amount included, so the key is
    // checked before the amount is judged against the balance.
    EXPECT_EQ(reply.status, 422) << c.changed;
    EXPECT_NE(reply.error.find("already used for another payment"), std::string::npos) << c.changed;
  }
  // Nothing was added to the original invoice.
  EXPECT_EQ(PaymentsOf(api, invoice)().size(), 1u);
  // Nor to the invoice that the first case pointed at.
  EXPECT_EQ(PaymentsOf(api, demo_invoice(43))().size(), 0u);
  // After all the refusals, the original still retries to its first record.
  EXPECT_EQ(api.record_payment(original, "used-key").value->id, first.value->id);
}

// Each malformed key must get a 400 that names the header, and nothing may be recorded; then the
// boundary keys are accepted.
TEST_P(IdempotencyTest, MalformedKeysAreRefusedAndRecordNothing) {
  const auto invoice = demo_invoice(44);
  const auto body = payment_body({invoice, "cash", 1});
  // Adds one Idempotency-Key field per key given, so two keys make two separate header fields.
  const auto keyed = [](std::initializer_list<std::string> keys) {
    Headers headers{{"Content-Type", "application/json"}};
    for (const auto& k : keys) headers.emplace_back("Idempotency-Key", k);
    return headers;
  };
  // 256 characters is refused while 255 is allowed further down. Spaces, tabs, non-ASCII bytes and
  // repeated fields are refused, even when both fields carry the same value.
  const struct {
    const char* name;
    Headers headers;
  } cases[] = {
      {"empty", keyed({""})},
      {"256 characters", keyed({std::string(256, 'k')})},
      {"a blank inside", keyed({"two words"})},
      {"a tab inside", keyed({"tab\tbed"})},
      {"a byte above ASCII", keyed({"caf\xe9"})},
      {"UTF-8", keyed({"caf\xc3\xa9"})},
      {"two fields, same key", keyed({"k-1", "k-1"})},
      {"two fields, two keys", keyed({"k-1", "k-2"})},
  };
  for (const auto& c : cases) {
    // A fresh client per case keeps each malformed request on its own connection.
    HttpClient own(service().host(), service().port());
    const auto reply = own.request("POST", "/api/transactions", body, c.headers);
    EXPECT_EQ(reply.status, 400) << c.name << ": " << reply.body;
    // The error text must name the header so the caller can tell which part was refused.
    EXPECT_NE(reply.error().find("Idempotency-Key"), std::string::npos)
        << c.name << ": " << reply.body;
  }
  // Control characters never reach the service's own check: the HTTP parser
  // refuses the request first, with a 400 as well.
  for (const char* control : {"nul\x01", "unit\x1f", "del\x7f"}) {
    // Sent through keyed_post because the byte must appear raw in the header. Only the first 12
    // characters, the status line's version and code, are checked.
    const auto raw = raw_exchange(service().host(), service().port(), keyed_post(body, control));
    EXPECT_EQ(raw.substr(0, 12), "HTTP/1.1 400") << raw;
  }
  // No refused attempt, whether refused by the service or by the parser, recorded a payment.
  EXPECT_EQ(PaymentsOf(api, invoice)().size(), 0u);

  // The edges of what is allowed.
  const std::string allowed[] = {"k", std::string(255, 'k'), "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"};
  for (const auto& key : allowed) {
    // Each key is new, so each records its own payment of 1.
    EXPECT_EQ(api.record_payment({invoice, "cash", 1}, key).status, 201) << key;
  }
  // Three allowed keys, three payments.
  EXPECT_EQ(PaymentsOf(api, invoice)().size(), 3u);
}

// A refused payment keeps no key: its retry is judged afresh, meets the same
// refusal while nothing has changed, and goes through once it is corrected.
TEST_P(IdempotencyTest, ARefusedPaymentKeepsNoKey) {
  const auto invoice = *api.get_invoice(demo_invoice(45)).value;
  // One more than the invoice amount, so the service must refuse it with 409 on every attempt.
  const Payment too_much{invoice.id, "cash", invoice.amount + 1};
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto refused = api.record_payment(too_much, "refused-45");
    // The second attempt also gets 409 rather than a replayed answer, so the refusal was not
    // stored under the key.
    EXPECT_EQ(refused.status, 409) << attempt;
  }
  // Under the same key, an unknown invoice gets 404 and a zero amount gets 400. Each attempt is
  // judged on its own content.
  EXPECT_EQ(api.record_payment({"INV-2024-99999", "cash", 1}, "refused-45").status, 404);
  EXPECT_EQ(api.record_payment({invoice.id, "cash", 0}, "refused-45").status, 400);
  // Once corrected, the key is still free and records the payment.
  const auto corrected = api.record_payment({invoice.id, "cash", 1}, "refused-45");
  EXPECT_EQ(corrected.status, 201) << corrected.error;
  // Exactly one payment, from the corrected attempt.
  EXPECT_EQ(PaymentsOf(api, invoice.id)().size(), 1u);
}

// The case the key exists for: the service records the payment, but the
// client goes away before the answer reaches it, and then tries again.
TEST_P(IdempotencyTest, APaymentWhoseAnswerWasLostIsNotRecordedAgainByTheRetry) {
  namespace net = boost::asio;
  const auto invoice = demo_invoice(46);
  const PaymentsOf payments(api, invoice);
  const Payment payment{invoice, "momo", 7, "lost answer"};
  {
    // A bare socket in its own scope, so leaving the scope closes it before any reply is read.
    net::io_context io;
    net::ip::tcp::socket socket(io);
    socket.connect({net::ip::make_address(service().host()), service().port()});
    // The whole request goes out in one write; nothing is read back.
    net::write(socket, net::buffer(keyed_post(payment_body(payment), "lost-46")));
  }  // closed unread
  // Polls every 20 ms, for at most 10 seconds, until the payment the service was still handling
  // appears in the list.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (payments().empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(payments().size(), 1u) << "the payment whose answer was lost was not recorded";

  // The retry under the same key finds the stored payment: 200, its id, and no second transaction.
  const auto retry = api.record_payment(payment, "lost-46");
  EXPECT_EQ(retry.status, 200) << retry.error;
  EXPECT_EQ(retry.value->id, payments().front().id);
  EXPECT_EQ(payments().size(), 1u);
}

}  // namespace
}  // namespace collections::testing
