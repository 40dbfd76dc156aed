#pragma once
// The store in one SQLite file: every SQL statement of the service lives here.
// Reads run on pooled connections of their own; writes go through one
// connection, one at a time, each inside BEGIN IMMEDIATE so that what a write
// reads cannot change before it commits. The journal is WAL with
// synchronous=FULL: a committed payment survives a crash of the process or of
// the machine.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite/database_claim.hpp"
#include "store/sqlite/sqlite.hpp"
#include "store/store.hpp"

namespace collections {

enum class Durability {
  full,  // fsync on every commit (the service)
  none,  // no fsync at all: only for building throwaway bench databases quickly
};

/// Writer's statements on the write connection, inside its open transaction.
class SqliteWriter final : public Writer {
 public:
  explicit SqliteWriter(Database& db) : db_(db) {}
  ~SqliteWriter() = default;
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;
  SqliteWriter(SqliteWriter&&) = delete;
  SqliteWriter& operator=(SqliteWriter&&) = delete;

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
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  SqliteStore(SqliteStore&&) = delete;
  SqliteStore& operator=(SqliteStore&&) = delete;

  std::optional<Invoice> invoice(std::string_view id) override;
  std::optional<Invoice> oldest_open_invoice_of(std::string_view patient_id) override;
  std::optional<Invoice> newest_invoice_of(std::string_view patient_id) override;
  std::optional<Transaction> transaction(std::string_view id) override;
  std::vector<Transaction> transactions_between(Millis start, Millis end) override;
  std::vector<ChannelTotal> channel_totals_between(Millis start, Millis end) override;

 protected:
  void run_write(const std::function<void(Writer&)>& fn) override;

 private:
  class Lease;
  Lease lease();

  std::string path_;
  DatabaseClaim claim_;  // first in, last out: held until every connection has closed
  std::mutex write_mutex_;
  std::unique_ptr<Database> writer_;
  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<Database>> idle_readers_;
};

}  // namespace collections
