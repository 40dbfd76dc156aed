#pragma once
// The rules of the Collections service: how a lookup text finds an invoice,
// what a payment must satisfy, and which transactions make up "today".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payments/payment_validation.hpp"
#include "records/api_error.hpp"
#include "records/caller.hpp"
#include "records/records.hpp"
#include "store/store.hpp"

namespace collections {

/// A payment as record_payment gives it back: just made, or made earlier
/// under the same idempotency key and given again.
struct RecordedPayment {
  Transaction transaction;
  bool replayed = false;
};

class CollectionsService {
 public:
  using Clock = std::function<Millis()>;
  explicit CollectionsService(Store& store, Clock clock = now_millis);

  /// An invoice number, or a patient ID: then the patient's oldest invoice
  /// that is not fully paid, or the newest when all are paid.
  Result<Invoice> find_invoice(std::string_view query);
  Result<Transaction> find_transaction(std::string_view reference);

  /// The UTC day that holds the present moment.
  [[nodiscard]] UtcDay today() const;
  /// That day's payments, the latest first.
  std::vector<Transaction> transactions_on(const UtcDay& day);
  DaySummary summary_of(const UtcDay& day);

  /// Validates the whole request, then, in one database transaction, checks
  /// it against the invoice's balance, adds it to the invoice and records it.
  ///
  /// With an idempotency key, the key is kept with the payment in that same
  /// transaction, and a later request under the key records nothing: the same
  /// payment again is answered with the payment already made (replayed), any
  /// other payment with a 422. A refused request keeps no key, so a retry
  /// after a refusal is judged afresh and normally meets the same refusal.
  ///
  /// A signed-in caller records payments only under its own name: a request
  /// naming another agent, or from a sign-in that names none, is a 403.
  Result<RecordedPayment> record_payment(const DecodedBody& body,
                                         const std::optional<std::string>& idempotency_key = {},
                                         const Caller& caller = {});

  /// Changes whenever a payment is recorded (see Store::generation).
  [[nodiscard]] std::uint64_t generation() const { return store_.generation(); }

 private:
  // Forgets keys past their retention, at most once an hour; runs inside a write.
  void prune_keys(Writer& writer, Millis now);

  Store& store_;
  Clock clock_;
  std::optional<Millis> keys_pruned_at_;  // guarded by the store's write lock
};

}  // namespace collections
