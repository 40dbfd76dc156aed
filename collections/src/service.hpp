#pragma once
// The rules of the Collections service: how a lookup text finds an invoice,
// what a payment must satisfy, and which transactions make up "today".

#include <functional>
#include <string_view>
#include <vector>

#include "api_error.hpp"
#include "payment_validation.hpp"
#include "records.hpp"
#include "store.hpp"

namespace collections {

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
  Result<Transaction> record_payment(const DecodedBody& body);

  /// Changes whenever a payment is recorded (see Store::generation).
  [[nodiscard]] std::uint64_t generation() const { return store_.generation(); }

 private:
  Store& store_;
  Clock clock_;
};

}  // namespace collections
