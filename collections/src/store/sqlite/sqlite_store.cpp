/*
 * Implements Store on one SQLite file. The constructor claims the file, opens the writer
 * connection, sets WAL, the sync mode and foreign keys, then migrates the schema. Each read leases
 * a pooled reader connection, creating one when none is idle, and the Lease destructor returns it.
 * run_write serialises writes with a mutex plus BEGIN IMMEDIATE and hands fn a SqliteWriter bound
 * to the writer connection. Every SqliteWriter statement therefore runs inside that open
 * transaction. Statements come from each connection's cache and are reset after use.
 */
#include "store/sqlite/sqlite_store.hpp"

#include <stdexcept>

#include "store/sqlite/migrations.hpp"

namespace collections {
namespace {

// The column order here must match the indexes read in read_invoice.
constexpr const char* kInvoiceColumns =
    "SELECT id, patient_id, patient_name, service, total_pesewas, paid_pesewas, status "
    "FROM invoices ";

// Joining on the invoice's seq gives each payment its invoice id, name, patient and service.
// Columns 0 to 9 must match read_transaction.
constexpr const char* kTransactionColumns =
    "SELECT t.id, i.id, i.patient_name, i.patient_id, i.service, t.channel, t.reference, "
    "t.amount_pesewas, t.agent, t.recorded_at_ms "
    "FROM transactions t JOIN invoices i ON i.seq = t.invoice_seq ";

// The full text of each read, built once: the statement cache is keyed by the
// text, so building it on every call would cost a concatenation and a hash of
// the whole statement per read.
const std::string kInvoiceById = std::string(kInvoiceColumns) + "WHERE id = :id";
// paid < total keeps only invoices with a balance, and ascending seq with LIMIT 1 picks the
// earliest inserted.
const std::string kOldestOpenInvoiceOf =
    std::string(kInvoiceColumns) +
    "WHERE patient_id = :patient AND paid_pesewas < total_pesewas ORDER BY seq LIMIT 1";
const std::string kNewestInvoiceOf =
    std::string(kInvoiceColumns) + "WHERE patient_id = :patient ORDER BY seq DESC LIMIT 1";
const std::string kTransactionById = std::string(kTransactionColumns) + "WHERE t.id = :id";
const std::string kTransactionBySeq = std::string(kTransactionColumns) + "WHERE t.seq = :seq";
// The range is half-open: with start 1000 and end 2000, a payment at 1000 is included and one at
// 2000 is not.
const std::string kTransactionsBetween =
    std::string(kTransactionColumns) +
    "WHERE t.recorded_at_ms >= :start AND t.recorded_at_ms < :end ORDER BY t.seq DESC";

// Brace initialisation fills the members in declaration order, so column i goes to the i-th
// member.
Invoice read_invoice(const Statement& s) {
  return {s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3),
          s.column_int(4),  s.column_int(5),  s.column_text(6)};
}

Transaction read_transaction(const Statement& s) {
  return {s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3), s.column_text(4),
          s.column_text(5), s.column_text(6), s.column_int(7),  s.column_text(8), s.column_int(9)};
}

// At most one row is read. The reset then releases the statement's read and bindings before the
// connection goes back to the pool.
std::optional<Invoice> one_invoice(Statement& s) {
  std::optional<Invoice> found;
  if (s.step()) found = read_invoice(s);
  s.reset();
  return found;
}

std::optional<Invoice> invoice_by_id(Database& db, std::string_view id) {
  // This is shared by Store and SqliteWriter; on the writer connection it runs inside the write
  // transaction.
  return one_invoice(db.cached(kInvoiceById).bind(":id", id));
}

}  // namespace

// A reader connection borrowed from the pool for the length of one read.
class SqliteStore::Lease {
 public:
  Lease(SqliteStore& store, std::unique_ptr<Database> db) : store_(store), db_(std::move(db)) {}
  // The connection goes back to the idle pool under readers_mutex_, even when the read threw. The
  // pool grows to the largest number of reads that ran at once and does not shrink while the store
  // lives.
  ~Lease() {
    std::lock_guard lock(store_.readers_mutex_);
    store_.idle_readers_.push_back(std::move(db_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Database& operator*() { return *db_; }

 private:
  SqliteStore& store_;
  std::unique_ptr<Database> db_;
};

SqliteStore::SqliteStore(std::string path, Durability durability)
    : path_(std::move(path)), claim_(path_, embedded_migrations().size()) {
  try {
    writer_ = std::make_unique<Database>(path_, Database::Mode::read_write_create);
    // In WAL mode, readers on the other connections can read while a write is in progress.
    writer_->execute("PRAGMA journal_mode = WAL");
    writer_->execute(durability == Durability::full ? "PRAGMA synchronous = FULL"
                                                    : "PRAGMA synchronous = OFF");
    writer_->execute("PRAGMA foreign_keys = ON");
    // Migration finishes before lease can open a reader, so every reader sees the current schema.
    migrate(*writer_);
  } catch (const std::exception& e) {
    // Any failure is rethrown with the path, so the message names which file could not be used.
    throw std::runtime_error("cannot use " + path_ + " as the database: " + e.what());
  }
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::run_write(const std::function<void(Writer&)>& fn) {
  // The mutex queues this process's writes before BEGIN IMMEDIATE takes SQLite's write lock.
  std::lock_guard lock(write_mutex_);
  SqlTransaction tx(*writer_, SqlTransaction::Kind::immediate);
  SqliteWriter writer(*writer_);
  // If fn throws, commit is skipped and the tx destructor rolls back. writer is destroyed first,
  // being declared after tx.
  fn(writer);
  tx.commit();
}

SqliteStore::Lease SqliteStore::lease() {
  {
    // The lock is released before a new connection is opened, so a slow open does not block
    // returns to the pool.
    std::lock_guard lock(readers_mutex_);
    if (!idle_readers_.empty()) {
      auto db = std::move(idle_readers_.back());
      idle_readers_.pop_back();
      // The most recently returned connection is reused first.
      return {*this, std::move(db)};
    }
  }
  auto db = std::make_unique<Database>(path_, Database::Mode::read_write_create);
  // The connection is opened read-write, but query_only makes it refuse any statement that writes.
  db->execute("PRAGMA query_only = ON");
  return {*this, std::move(db)};
}

std::optional<Invoice> SqliteStore::invoice(std::string_view id) {
  auto db = lease();
  return invoice_by_id(*db, id);
}

std::optional<Invoice> SqliteStore::oldest_open_invoice_of(std::string_view patient_id) {
  auto db = lease();
  return one_invoice((*db).cached(kOldestOpenInvoiceOf).bind(":patient", patient_id));
}

std::optional<Invoice> SqliteStore::newest_invoice_of(std::string_view patient_id) {
  auto db = lease();
  return one_invoice((*db).cached(kNewestInvoiceOf).bind(":patient", patient_id));
}

std::optional<Transaction> SqliteStore::transaction(std::string_view id) {
  auto db = lease();
  // The step, read and reset sequence follows one_invoice, producing a Transaction instead.
  auto& s = (*db).cached(kTransactionById).bind(":id", id);
  std::optional<Transaction> found;
  if (s.step()) found = read_transaction(s);
  s.reset();
  return found;
}

std::vector<Transaction> SqliteStore::transactions_between(Millis start, Millis end) {
  auto db = lease();
  auto& s = (*db).cached(kTransactionsBetween);
  // The binding comes after cached, because cached's reset clears bindings.
  s.bind(":start", start).bind(":end", end);
  std::vector<Transaction> list;
  while (s.step()) list.push_back(read_transaction(s));
  s.reset();
  return list;
}

std::vector<ChannelTotal> SqliteStore::channel_totals_between(Millis start, Millis end) {
  auto db = lease();
  auto& s = (*db).cached(
      "SELECT channel, COUNT(*), SUM(amount_pesewas) FROM transactions "
      "WHERE recorded_at_ms >= :start AND recorded_at_ms < :end GROUP BY channel");
  s.bind(":start", start).bind(":end", end);
  std::vector<ChannelTotal> totals;
  while (s.step()) totals.push_back({s.column_text(0), s.column_int(1), s.column_int(2)});
  s.reset();
  return totals;
}

std::int64_t SqliteWriter::invoice_count() {
  return db_.query_int("SELECT COUNT(*) FROM invoices");
}

std::optional<Invoice> SqliteWriter::invoice(std::string_view id) { return invoice_by_id(db_, id); }

Transaction SqliteWriter::add_payment(const NewPayment& p) {
  // The write lock is held, so no other write can take this seq between this read and the insert.
  // An empty table gives 1, and a maximum of 41 gives 42.
  auto& next = db_.cached("SELECT COALESCE(MAX(seq), 0) + 1 FROM transactions");
  // An aggregate always yields exactly one row, so the result of step is not checked.
  next.step();
  const auto seq = next.column_int(0);
  next.reset();

  // The WHERE clause refuses an overpayment in the database itself. With total 10000, paid 9000
  // and amount 1500, 10500 > 10000, so no row changes. An unknown id also changes nothing.
  db_.cached(
         "UPDATE invoices SET paid_pesewas = paid_pesewas + :amount "
         "WHERE id = :invoice AND paid_pesewas + :amount <= total_pesewas")
      .bind(":amount", p.amount)
      .bind(":invoice", p.invoice_id)
      .run();
  // Both refusals show up as zero changes. The throw makes run_write roll back the transaction.
  if (db_.changes() != 1) throw SqliteError(0, "payment exceeds the balance of " + p.invoice_id);

  // INSERT ... SELECT turns the invoice id into its seq; the update above has already shown that
  // the invoice exists.
  db_.cached(
         "INSERT INTO transactions "
         "(seq, id, invoice_seq, channel, reference, amount_pesewas, agent, recorded_at_ms) "
         "SELECT :seq, :id, seq, :channel, :reference, :amount, :agent, :time "
         "FROM invoices WHERE id = :invoice")
      .bind(":seq", seq)
      .bind(":id", transaction_id(seq))
      .bind(":channel", p.channel)
      .bind(":reference", p.reference)
      .bind(":amount", p.amount)
      .bind(":agent", p.agent)
      .bind(":time", p.time)
      .bind(":invoice", p.invoice_id)
      .run();

  // The row is read back through the joined query, so the result carries the invoice's fields.
  auto& s = db_.cached(kTransactionBySeq).bind(":seq", seq);
  if (!s.step()) throw SqliteError(0, "recorded payment not found");
  auto recorded = read_transaction(s);
  s.reset();
  return recorded;
}

std::optional<KeyedPayment> SqliteWriter::payment_of_key(std::string_view key) {
  auto& kept = db_.cached(
                      "SELECT request_sha256, transaction_seq FROM idempotency_keys "
                      "WHERE key = :key")
                   .bind(":key", key);
  if (!kept.step()) {
    kept.reset();
    return std::nullopt;
  }
  // The transaction is left empty here and filled below from the kept seq.
  KeyedPayment found{kept.column_text(0), {}};
  const auto seq = kept.column_int(1);
  kept.reset();

  auto& s = db_.cached(kTransactionBySeq).bind(":seq", seq);
  if (!s.step()) throw SqliteError(0, "the payment of a kept key is missing");
  found.transaction = read_transaction(s);
  s.reset();
  return found;
}

void SqliteWriter::keep_key(std::string_view key, std::string_view request_sha256,
                            std::string_view transaction_id, Millis time) {
  db_.cached(
         "INSERT INTO idempotency_keys (key, request_sha256, transaction_seq, created_at_ms) "
         "SELECT :key, :sha, seq, :time FROM transactions WHERE id = :transaction")
      .bind(":key", key)
      .bind(":sha", request_sha256)
      .bind(":time", time)
      .bind(":transaction", transaction_id)
      .run();
  if (db_.changes() != 1) throw SqliteError(0, "no payment " + std::string(transaction_id));
}

std::int64_t SqliteWriter::forget_keys_before(Millis cutoff) {
  // Keys created exactly at cutoff are kept.
  db_.cached("DELETE FROM idempotency_keys WHERE created_at_ms < :cutoff")
      .bind(":cutoff", cutoff)
      .run();
  return db_.changes();
}

void SqliteWriter::add_invoice(const Invoice& invoice) {
  db_.cached(
         "INSERT INTO invoices (id, patient_id, patient_name, service, total_pesewas, "
         "paid_pesewas) VALUES (:id, :patient, :name, :service, :total, :paid)")
      .bind(":id", invoice.id)
      .bind(":patient", invoice.patient_id)
      .bind(":name", invoice.patient_name)
      .bind(":service", invoice.service)
      .bind(":total", invoice.total)
      .bind(":paid", invoice.paid)
      .run();
}

}  // namespace collections
