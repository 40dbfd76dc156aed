#pragma once
// The store on a PostgreSQL database that several service processes share.
// Every call takes a pooled connection; a write runs in one READ COMMITTED
// transaction in which the invoice it pays is locked (SELECT … FOR UPDATE),
// so payments racing for one balance take turns and the later ones see what
// the earlier ones paid, and in which the idempotency key is looked up under
// a transaction-level advisory lock of the key, so two processes given the
// same key take turns and the later one finds the earlier one's payment.
// A deadlock or serialization failure runs the write again, a few times.
//
// Nothing is cached: another process may have written since any read, so
// generation() never repeats.
//
// The database being unreachable, shutting down, or too slow (the statement
// timeout) throws StoreUnavailable, as does a connection lost while COMMIT
// was in flight, whose outcome cannot be known.

#include <atomic>
#include <cstdint>
#include <string>

#include "store/postgres/pg_pool.hpp"
#include "store/store.hpp"

namespace collections {

class PostgresStore final : public Store {
 public:
  /// Connects, and brings the schema up to date under an advisory lock, so
  /// processes starting together on an empty database migrate it once.
  /// Throws StoreUnavailable naming the host and port when it cannot connect.
  PostgresStore(PgSettings settings, std::size_t pool_size);
  ~PostgresStore() override = default;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;
  PostgresStore(PostgresStore&&) = delete;
  PostgresStore& operator=(PostgresStore&&) = delete;

  std::optional<Invoice> invoice(std::string_view id) override;
  std::optional<Invoice> oldest_open_invoice_of(std::string_view patient_id) override;
  std::optional<Invoice> newest_invoice_of(std::string_view patient_id) override;
  std::optional<Transaction> transaction(std::string_view id) override;
  std::vector<Transaction> transactions_between(Millis start, Millis end) override;
  std::vector<ChannelTotal> channel_totals_between(Millis start, Millis end) override;
  [[nodiscard]] std::uint64_t generation() const override;

 protected:
  // One READ COMMITTED transaction; run again after a deadlock or a
  // serialization failure, up to a few times.
  void run_write(const std::function<void(Writer&)>& fn) override;

 private:
  // Runs fn(PgConnection&) on a leased connection; runs it once more on a new
  // connection when a pooled one turns out to have died while idle.
  template <typename Fn>
  auto with_connection(Fn&& fn);

  PgPool pool_;
  mutable std::atomic<std::uint64_t> generation_calls_{0};
};

}  // namespace collections
