#pragma once
// What the service asks of its database, whatever keeps it: the reads of
// invoices and payments, and writes that run as one transaction each. A store
// is an implementation of Store (store/sqlite/ holds the first); the service
// and everything above it see only this interface.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/records.hpp"

namespace collections {

/// The database cannot serve now (unreachable, shutting down, too slow), or
/// a write's outcome cannot be known (the connection broke during its
/// COMMIT). Answered 503: the client may try again.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NewPayment {
  std::string invoice_id;
  std::string channel;
  Pesewas amount = 0;
  std::string reference;
  std::string agent;
  Millis time = 0;
};

/// A payment made under an idempotency key, as the key remembers it.
struct KeyedPayment {
  std::string request_sha256;
  Transaction transaction;
};

/// The statements a write may use. Valid only inside Store::write.
class Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  Writer(Writer&&) = delete;
  Writer& operator=(Writer&&) = delete;

  /// The invoice, held for this write: no other write changes it meanwhile.
  virtual std::optional<Invoice> invoice(std::string_view id) = 0;
  /// Adds the payment to its invoice and records it. The caller has checked
  /// the amount; the database refuses (throws) an invoice paid beyond its total.
  virtual Transaction add_payment(const NewPayment& payment) = 0;
  /// The payment recorded under key, if the key is still kept. Another write
  /// under the same key waits until this one has ended.
  virtual std::optional<KeyedPayment> payment_of_key(std::string_view key) = 0;
  /// Keeps key with the payment transaction_id that it made, recorded at time.
  virtual void keep_key(std::string_view key, std::string_view request_sha256,
                        std::string_view transaction_id, Millis time) = 0;
  /// Forgets the keys kept before cutoff; returns how many.
  virtual std::int64_t forget_keys_before(Millis cutoff) = 0;
  virtual void add_invoice(const Invoice& invoice) = 0;
  /// How many invoices there are; another write asking at the same time
  /// waits for this one, so an empty database is seeded once.
  virtual std::int64_t invoice_count() = 0;

 protected:
  ~Writer() = default;
};

class Store {
 public:
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  Store(Store&&) = delete;
  Store& operator=(Store&&) = delete;
  virtual ~Store();

  virtual std::optional<Invoice> invoice(std::string_view id) = 0;
  /// The patient's earliest issued invoice that still has a balance.
  virtual std::optional<Invoice> oldest_open_invoice_of(std::string_view patient_id) = 0;
  virtual std::optional<Invoice> newest_invoice_of(std::string_view patient_id) = 0;
  virtual std::optional<Transaction> transaction(std::string_view id) = 0;
  /// Payments recorded in [start, end), the latest recorded first.
  virtual std::vector<Transaction> transactions_between(Millis start, Millis end) = 0;
  virtual std::vector<ChannelTotal> channel_totals_between(Millis start, Millis end) = 0;

  /// Runs fn(Writer&) in one transaction and commits unless it throws; returns
  /// what fn returns. Writes take turns where they meet (SQLite serialises
  /// them all); a store may run fn again when its transaction lost a race,
  /// so fn keeps its effects in the Writer.
  template <typename Fn>
  auto write(Fn&& fn) {
    using Outcome = std::invoke_result_t<Fn&, Writer&>;
    if constexpr (std::is_void_v<Outcome>) {
      run_write([&fn](Writer& writer) { fn(writer); });
      generation_.fetch_add(1, std::memory_order_release);
    } else {
      std::optional<Outcome> outcome;
      run_write([&fn, &outcome](Writer& writer) { outcome.emplace(fn(writer)); });
      generation_.fetch_add(1, std::memory_order_release);
      return std::move(*outcome);
    }
  }

  /// Grows with every committed write; a reader that saw generation g has seen
  /// at least every write up to g. A store that other processes write too
  /// gives a new value on every call, so nothing read is kept.
  [[nodiscard]] virtual std::uint64_t generation() const {
    return generation_.load(std::memory_order_acquire);
  }

 protected:
  /// Runs fn inside one transaction, one call at a time, and commits when it
  /// returns; when fn throws, rolls back and lets the exception through.
  virtual void run_write(const std::function<void(Writer&)>& fn) = 0;

 private:
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace collections
