// Idempotency keys taken apart: reading the header, what counts as the same
// payment, and how long the service remembers a key.

#include <gtest/gtest.h>

#include "api/idempotency_header.hpp"
#include "payments/idempotency_key.hpp"
#include "payments/payment_fingerprint.hpp"
#include "payments/service.hpp"
#include "store/sqlite/sqlite_store.hpp"
#include "support/service_process.hpp"

namespace collections {
namespace {

TEST(ReadIdempotencyKey, TakesOneKeyOfVisibleAsciiAndRefusesTheRest) {
  const struct {
    std::vector<std::string> fields;  // one Idempotency-Key field each
    bool ok;
  } cases[] = {
      {{}, true},
      {{"0b7a3e5c-9d10-4c61-8a4b-6f1c0f3e9d2f"}, true},
      {{"!"}, true},
      {{"~"}, true},
      {{std::string(255, 'x')}, true},
      {{""}, false},
      {{std::string(256, 'x')}, false},
      {{"a b"}, false},
      {{"a\tb"}, false},
      {{"a\x7f"}, false},
      {{"\x01"}, false},
      {{"caf\xc3\xa9"}, false},
      {{"\xff"}, false},
      {{"a", "a"}, false},
      {{"a", "b"}, false},
  };
  for (const auto& c : cases) {
    Request request{http::verb::post, "/api/transactions", 11};
    for (const auto& f : c.fields) request.insert("idempotency-key", f);
    const auto key = read_idempotency_key(request);
    const std::string name = c.fields.empty() ? "(none)" : c.fields.front();
    ASSERT_EQ(key.ok(), c.ok) << name << " x" << c.fields.size();
    if (!c.ok) {
      EXPECT_EQ(key.error().status, 400);
    } else if (c.fields.empty()) {
      EXPECT_FALSE(key.value());
    } else {
      EXPECT_EQ(key.value(), c.fields.front());
    }
  }
}

TEST(PaymentFingerprint, DiffersWithEveryMemberAndCannotBeForgedByShiftingText) {
  const PaymentRequest base{"INV-1", "cash", 15000, false, "ref", "Ama"};
  const auto of = [](PaymentRequest r) { return payment_fingerprint(r); };
  EXPECT_EQ(of(base), of(base));
  EXPECT_EQ(of(base).size(), 64u);
  std::vector<PaymentRequest> others(7, base);
  others[0].invoice_id = "INV-2";
  others[1].channel = "card";
  others[2].amount = 15001;
  others[3].reference = "ref ";
  others[4].agent = "Ama O";
  others[5].amount_too_large = true;
  // The same bytes moved from one member to the next.
  others[6].reference = "re";
  others[6].agent = "fAma";
  for (std::size_t i = 0; i < others.size(); ++i) {
    EXPECT_NE(of(others[i]), of(base)) << i;
  }
}

// The service over a real store with a clock the test moves.
class KeyLifetime : public ::testing::Test {
 protected:
  KeyLifetime() {
    store_.write([](Writer& w) {
      w.add_invoice({"INV-1", "P-1", "Ama", "Lab", 100000, 0, ""});
      return 0;
    });
  }

  Result<RecordedPayment> pay(const std::string& key, const char* amount = "1") {
    return service_.record_payment(
        decode_object(std::string(R"({"invoiceId":"INV-1","channel":"cash","amount":)") + amount +
                      R"(,"reference":"","agent":"Edem"})"),
        key);
  }

  static constexpr Millis kHour = 60LL * 60 * 1000;
  testing::TempDir dir_;
  SqliteStore store_{dir_.file("k.db")};
  Millis now_ = 1'800'000'000'000;
  CollectionsService service_{store_, [this] { return now_; }};
};

TEST_F(KeyLifetime, AKeyIsHonouredForADayAndForgottenAfterwards) {
  const auto first = pay("day-old");
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first.value().replayed);

  now_ += 24 * kHour - 1;
  ASSERT_TRUE(pay("later").ok());  // a write that prunes: nothing is old enough yet
  const auto within = pay("day-old");
  ASSERT_TRUE(within.ok());
  EXPECT_TRUE(within.value().replayed);
  EXPECT_EQ(within.value().transaction.id, first.value().transaction.id);

  now_ += 2 * kHour;
  ASSERT_TRUE(pay("next-day").ok());  // prunes the day-old key
  const auto after = pay("day-old");
  ASSERT_TRUE(after.ok());
  EXPECT_FALSE(after.value().replayed);
  EXPECT_NE(after.value().transaction.id, first.value().transaction.id);
  // The key kept an hour before the prune is still honoured.
  EXPECT_TRUE(pay("later").value().replayed);
}

TEST_F(KeyLifetime, ARefusalOrAFailedWriteKeepsNoKey) {
  EXPECT_EQ(pay("k", "2000").error().status, 409);  // above the balance of GHS 1,000
  EXPECT_EQ(pay("k", "0").error().status, 400);
  const auto paid = pay("k", "5");
  ASSERT_TRUE(paid.ok());
  EXPECT_FALSE(paid.value().replayed);
  EXPECT_EQ(pay("k", "6").error().status, 422);

  // A key already in the table cannot be kept twice: the write fails as a
  // whole and leaves neither a payment nor a second key behind.
  EXPECT_THROW(store_.write([](Writer& w) {
    const auto t = w.add_payment({"INV-1", "cash", 1, "", "Edem", 0});
    w.keep_key("k", "sha", t.id, 0);
    return 0;
  }),
               SqliteError);
  EXPECT_EQ(store_.invoice("INV-1")->paid, 500);
}

}  // namespace
}  // namespace collections
