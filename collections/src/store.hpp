#pragma once
// The database: every SQL statement of the service lives here. Reads run on
// pooled connections of their own; writes go through one connection, one at a
// time, each inside BEGIN IMMEDIATE so that what a write reads cannot change
// before it commits. The journal is WAL with synchronous=FULL: a committed
// payment survives a crash of the process or of the machine.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database_claim.hpp"
#include "records.hpp"
#include "sqlite.hpp"

namespace collections {

enum class Durability {
  full,  // fsync on every commit (the service)
  none,  // no fsync at all: only for building throwaway bench databases quickly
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
  explicit Writer(Database& db) : db_(db) {}
  std::optional<Invoice> invoice(std::string_view id);
  /// Adds the payment to its invoice and records it. The caller has checked
  /// the amount; the database refuses (throws) an invoice paid beyond its total.
  Transaction add_payment(const NewPayment& payment);
  /// The payment recorded under key, if the key is still kept.
  std::optional<KeyedPayment> payment_of_key(std::string_view key);
  /// Keeps key with the payment transaction_id that it made, recorded at time.
  void keep_key(std::string_view key, std::string_view request_sha256,
                std::string_view transaction_id, Millis time);
  /// Forgets the keys kept before cutoff; returns how many.
  std::int64_t forget_keys_before(Millis cutoff);
  void add_invoice(const Invoice& invoice);
  std::int64_t invoice_count();

 private:
  Database& db_;
};

class Store {
 public:
  /// Claims the database file at path (see DatabaseClaim), opens or creates
  /// it and brings its schema up to date. Throws naming the path and the cause.
  explicit Store(std::string path, Durability durability = Durability::full);
  ~Store();

  std::optional<Invoice> invoice(std::string_view id);
  /// The patient's earliest issued invoice that still has a balance.
  std::optional<Invoice> oldest_open_invoice_of(std::string_view patient_id);
  std::optional<Invoice> newest_invoice_of(std::string_view patient_id);
  std::optional<Transaction> transaction(std::string_view id);
  /// Payments recorded in [start, end), the latest recorded first.
  std::vector<Transaction> transactions_between(Millis start, Millis end);
  std::vector<ChannelTotal> channel_totals_between(Millis start, Millis end);

  /// Runs fn(Writer&) in one immediate transaction and commits unless it
  /// throws. Calls are serialised.
  template <typename Fn>
  auto write(Fn&& fn) {
    std::lock_guard lock(write_mutex_);
    SqlTransaction tx(*writer_, SqlTransaction::Kind::immediate);
    Writer writer(*writer_);
    auto outcome = fn(writer);
    tx.commit();
    generation_.fetch_add(1, std::memory_order_release);
    return outcome;
  }

  /// Grows with every committed write; a reader that saw generation g has seen
  /// at least every write up to g.
  [[nodiscard]] std::uint64_t generation() const {
    return generation_.load(std::memory_order_acquire);
  }

 private:
  class Lease;
  Lease lease();

  std::string path_;
  DatabaseClaim claim_;  // first in, last out: held until every connection has closed
  std::mutex write_mutex_;
  std::unique_ptr<Database> writer_;
  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<Database>> idle_readers_;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace collections
