#include "store/postgres/postgres_store.hpp"

#include "store/postgres/postgres_migrations.hpp"

namespace collections {
namespace {

using Params = std::vector<std::optional<std::string>>;

#define INVOICE_COLUMNS                                                                     \
  "SELECT id, patient_id, patient_name, service, total_pesewas, paid_pesewas, status FROM " \
  "invoices "
#define TRANSACTION_COLUMNS                                                              \
  "SELECT t.id, i.id, i.patient_name, i.patient_id, i.service, t.channel, t.reference, " \
  "t.amount_pesewas, t.agent, t.recorded_at_ms "                                         \
  "FROM transactions t JOIN invoices i ON i.seq = t.invoice_seq "

constexpr PgStatement kInvoiceById{"invoice_by_id", INVOICE_COLUMNS "WHERE id = $1"};
// The write locks the invoice it is about to pay: a payment racing for the
// same balance waits here, then reads what this one paid.
constexpr PgStatement kInvoiceForUpdate{"invoice_for_update",
                                        INVOICE_COLUMNS "WHERE id = $1 FOR UPDATE"};
constexpr PgStatement kOldestOpenInvoiceOf{
    "oldest_open_invoice_of",
    INVOICE_COLUMNS "WHERE patient_id = $1 AND paid_pesewas < total_pesewas ORDER BY seq LIMIT 1"};
constexpr PgStatement kNewestInvoiceOf{
    "newest_invoice_of", INVOICE_COLUMNS "WHERE patient_id = $1 ORDER BY seq DESC LIMIT 1"};
constexpr PgStatement kTransactionById{"transaction_by_id", TRANSACTION_COLUMNS "WHERE t.id = $1"};
constexpr PgStatement kTransactionsBetween{
    "transactions_between", TRANSACTION_COLUMNS
    "WHERE t.recorded_at_ms >= $1 AND t.recorded_at_ms < $2 ORDER BY t.seq DESC"};
constexpr PgStatement kChannelTotals{
    "channel_totals",
    "SELECT channel, COUNT(*), SUM(amount_pesewas) FROM transactions "
    "WHERE recorded_at_ms >= $1 AND recorded_at_ms < $2 GROUP BY channel"};

// One statement adds the payment to its invoice, takes the next number and
// records it: no row comes back when the balance would be exceeded. The id is
// "TXN-" and the number, zero-padded to at least five digits.
constexpr PgStatement kAddPayment{
    "add_payment",
    "WITH paid AS (UPDATE invoices SET paid_pesewas = paid_pesewas + $1 "
    "  WHERE id = $2 AND paid_pesewas + $1 <= total_pesewas "
    "  RETURNING seq, id, patient_name, patient_id, service), "
    "numbered AS (SELECT nextval(pg_get_serial_sequence('transactions', 'seq')) AS seq FROM paid), "
    "added AS (INSERT INTO transactions "
    "  (seq, id, invoice_seq, channel, reference, amount_pesewas, agent, recorded_at_ms) "
    "  SELECT n.seq, 'TXN-' || lpad(n.seq::text, greatest(5, length(n.seq::text)), '0'), p.seq, "
    "    $3, $4, $1, $5, $6 FROM numbered n, paid p "
    "  RETURNING id, channel, reference, amount_pesewas, agent, recorded_at_ms) "
    "SELECT a.id, p.id, p.patient_name, p.patient_id, p.service, a.channel, a.reference, "
    "  a.amount_pesewas, a.agent, a.recorded_at_ms FROM added a, paid p"};

// Writers under one key take turns: the lock is held to the end of the
// transaction, and the lookup after it (a statement of its own, so with a
// snapshot taken after the wait) sees the payment of the one that went first.
constexpr PgStatement kLockKey{"lock_key", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))"};
constexpr PgStatement kPaymentOfKey{
    "payment_of_key",
    "SELECT t.id, i.id, i.patient_name, i.patient_id, i.service, t.channel, t.reference, "
    "t.amount_pesewas, t.agent, t.recorded_at_ms, k.request_sha256 "
    "FROM idempotency_keys k JOIN transactions t ON t.seq = k.transaction_seq "
    "JOIN invoices i ON i.seq = t.invoice_seq WHERE k.key = $1"};
constexpr PgStatement kKeepKey{
    "keep_key",
    "INSERT INTO idempotency_keys (key, request_sha256, transaction_seq, created_at_ms) "
    "SELECT $1, $2, seq, $4 FROM transactions WHERE id = $3"};
constexpr PgStatement kForgetKeys{"forget_keys",
                                  "DELETE FROM idempotency_keys WHERE created_at_ms < $1"};
constexpr PgStatement kAddInvoice{
    "add_invoice",
    "INSERT INTO invoices (id, patient_id, patient_name, service, total_pesewas, paid_pesewas) "
    "VALUES ($1, $2, $3, $4, $5, $6)"};
// Counting is how the demo seed asks whether the database is empty. The lock
// makes a second process that asks at the same time wait for the first one's
// invoices, and count them.
constexpr PgStatement kLockInvoices{"lock_invoices", "LOCK TABLE invoices IN EXCLUSIVE MODE"};
constexpr PgStatement kInvoiceCount{"invoice_count", "SELECT COUNT(*) FROM invoices"};

#undef INVOICE_COLUMNS
#undef TRANSACTION_COLUMNS

// A bounded number of runs of a write that met a deadlock or a serialization failure.
constexpr int kWriteAttempts = 5;

std::string text(std::int64_t n) { return std::to_string(n); }

Invoice invoice_at(const PgRows& rows, int row) {
  return {rows.text(row, 0),    rows.text(row, 1),    rows.text(row, 2), rows.text(row, 3),
          rows.integer(row, 4), rows.integer(row, 5), rows.text(row, 6)};
}

Transaction transaction_at(const PgRows& rows, int row) {
  return {rows.text(row, 0), rows.text(row, 1),   rows.text(row, 2), rows.text(row, 3),
          rows.text(row, 4), rows.text(row, 5),   rows.text(row, 6), rows.integer(row, 7),
          rows.text(row, 8), rows.integer(row, 9)};
}

std::optional<Invoice> one_invoice(const PgRows& rows) {
  if (rows.empty()) return std::nullopt;
  return invoice_at(rows, 0);
}

// The store's own failures become what the layers above know: unavailable,
// or an error they answer with a 500.
[[noreturn]] void rethrow(const PgError& e) {
  if (e.kind() == PgError::Kind::unavailable) throw StoreUnavailable(e.what());
  throw;
}

class PgWriter final : public Writer {
 public:
  explicit PgWriter(PgConnection& c) : c_(c) {}
  ~PgWriter() = default;
  PgWriter(const PgWriter&) = delete;
  PgWriter& operator=(const PgWriter&) = delete;
  PgWriter(PgWriter&&) = delete;
  PgWriter& operator=(PgWriter&&) = delete;

  std::optional<Invoice> invoice(std::string_view id) override {
    return one_invoice(c_.run(kInvoiceForUpdate, {std::string(id)}));
  }

  Transaction add_payment(const NewPayment& p) override {
    const auto rows = c_.run(
        kAddPayment, {text(p.amount), p.invoice_id, p.channel, p.reference, p.agent, text(p.time)});
    if (rows.empty()) throw std::runtime_error("payment exceeds the balance of " + p.invoice_id);
    return transaction_at(rows, 0);
  }

  std::optional<KeyedPayment> payment_of_key(std::string_view key) override {
    c_.run(kLockKey, {std::string(key)});
    const auto rows = c_.run(kPaymentOfKey, {std::string(key)});
    if (rows.empty()) return std::nullopt;
    return KeyedPayment{rows.text(0, 10), transaction_at(rows, 0)};
  }

  void keep_key(std::string_view key, std::string_view request_sha256,
                std::string_view transaction_id, Millis time) override {
    c_.run(kKeepKey, {std::string(key), std::string(request_sha256), std::string(transaction_id),
                      text(time)});
  }

  std::int64_t forget_keys_before(Millis cutoff) override {
    return c_.run(kForgetKeys, {text(cutoff)}).affected();
  }

  void add_invoice(const Invoice& i) override {
    c_.run(kAddInvoice,
           {i.id, i.patient_id, i.patient_name, i.service, text(i.total), text(i.paid)});
  }

  std::int64_t invoice_count() override {
    c_.run(kLockInvoices, {});
    return c_.run(kInvoiceCount, {}).integer(0, 0);
  }

 private:
  PgConnection& c_;
};

}  // namespace

template <typename Fn>
auto PostgresStore::with_connection(Fn&& fn) {
  for (int attempt = 0;; ++attempt) {
    try {
      auto lease = pool_.lease();
      try {
        return fn(*lease);
      } catch (const PgError& e) {
        // A server restarted since the connection was last used: every idle
        // connection is gone (the pool drops them), and a new one may work.
        if (e.broken() && lease.reused() && attempt == 0) continue;
        throw;
      }
    } catch (const PgError& e) {
      rethrow(e);
    }
  }
}

PostgresStore::PostgresStore(PgSettings settings, std::size_t pool_size)
    : pool_(std::move(settings), pool_size) {
  with_connection([](PgConnection& c) { migrate_postgres(c); });
}

std::optional<Invoice> PostgresStore::invoice(std::string_view id) {
  return with_connection(
      [&](PgConnection& c) { return one_invoice(c.run(kInvoiceById, {std::string(id)})); });
}

std::optional<Invoice> PostgresStore::oldest_open_invoice_of(std::string_view patient_id) {
  return with_connection([&](PgConnection& c) {
    return one_invoice(c.run(kOldestOpenInvoiceOf, {std::string(patient_id)}));
  });
}

std::optional<Invoice> PostgresStore::newest_invoice_of(std::string_view patient_id) {
  return with_connection([&](PgConnection& c) {
    return one_invoice(c.run(kNewestInvoiceOf, {std::string(patient_id)}));
  });
}

std::optional<Transaction> PostgresStore::transaction(std::string_view id) {
  return with_connection([&](PgConnection& c) -> std::optional<Transaction> {
    const auto rows = c.run(kTransactionById, {std::string(id)});
    if (rows.empty()) return std::nullopt;
    return transaction_at(rows, 0);
  });
}

std::vector<Transaction> PostgresStore::transactions_between(Millis start, Millis end) {
  return with_connection([&](PgConnection& c) {
    const auto rows = c.run(kTransactionsBetween, {text(start), text(end)});
    std::vector<Transaction> list;
    list.reserve(static_cast<std::size_t>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) list.push_back(transaction_at(rows, row));
    return list;
  });
}

std::vector<ChannelTotal> PostgresStore::channel_totals_between(Millis start, Millis end) {
  return with_connection([&](PgConnection& c) {
    const auto rows = c.run(kChannelTotals, {text(start), text(end)});
    std::vector<ChannelTotal> totals;
    totals.reserve(static_cast<std::size_t>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
      totals.push_back({rows.text(row, 0), rows.integer(row, 1), rows.integer(row, 2)});
    }
    return totals;
  });
}

std::uint64_t PostgresStore::generation() const {
  return generation_calls_.fetch_add(1, std::memory_order_relaxed) + 1;
}

void PostgresStore::run_write(const std::function<void(Writer&)>& fn) {
  for (int attempt = 1;; ++attempt) {
    try {
      with_connection([&](PgConnection& c) {
        c.execute("BEGIN");
        try {
          PgWriter writer(c);
          fn(writer);
        } catch (...) {
          if (!c.broken()) {
            try {
              c.execute("ROLLBACK");
            } catch (const PgError&) {  // the connection is dropped as broken
            }
          }
          throw;
        }
        try {
          c.execute("COMMIT");
        } catch (const PgError& e) {
          // Lost while COMMIT was in flight: the payment may or may not be
          // in the database. Never retried here; the client's retry under its
          // idempotency key finds it or records it.
          if (e.broken()) throw StoreUnavailable(e.what());
          throw;
        }
      });
      return;
    } catch (const PgError& e) {
      if (e.kind() != PgError::Kind::retry || attempt == kWriteAttempts) rethrow(e);
    }
  }
}

}  // namespace collections
