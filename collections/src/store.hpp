#pragma once
// The store on one SQLite file, owned by one process. Reads run on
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
#include "store/store.hpp"

namespace collections {

enum class Durability {
  full,  // fsync on every commit (the service)
  none,  // no fsync at all: only for building throwaway bench databases quickly
};

/// The statements of a write on the one writer connection.
class SqliteWriter final : public Writer {
 public:
  explicit SqliteWriter(Database& db) : db_(db) {}
  std::optional<Invoice> invoice(std::string_view id) override;
  Transaction add_payment(const NewPayment& payment) override;
  std::optional<KeyedPayment> payment_of_key(std::string_view key) override;
  void keep_key(std::string_view key, std::string_view request_sha256,
                std::string_view transaction_id, Millis time) override;
  std::int64_t forget_keys_before(Millis cutoff) override;
  void add_invoice(const Invoice& invoice) override;
  std::int64_t invoice_count() override;

 private:
  Database& db_;
};

class SqliteStore final : public Store {
 public:
  /// Claims the database file at path (see DatabaseClaim), opens or creates
  /// it and brings its schema up to date. Throws naming the path and the cause.
  explicit SqliteStore(std::string path, Durability durability = Durability::full);
  ~SqliteStore() override;

  std::optional<Invoice> invoice(std::string_view id) override;
  std::optional<Invoice> oldest_open_invoice_of(std::string_view patient_id) override;
  std::optional<Invoice> newest_invoice_of(std::string_view patient_id) override;
  std::optional<Transaction> transaction(std::string_view id) override;
  std::vector<Transaction> transactions_between(Millis start, Millis end) override;
  std::vector<ChannelTotal> channel_totals_between(Millis start, Millis end) override;

  [[nodiscard]] std::uint64_t generation() const override {
    return generation_.load(std::memory_order_acquire);
  }

 private:
  // One immediate transaction at a time; calls are serialised.
  void write_erased(const std::function<void(Writer&)>& fn) override;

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
