/*
 * Wraps the SQLite C API. Database owns a connection and a cache of prepared Statements keyed by
 * their SQL text. Statement binds parameters by name and steps through rows. SqlTransaction begins
 * on construction and rolls back in its destructor unless commit ran. Every failure turns the
 * result code and SQLite's message into a SqliteError. The statement cache is emptied before the
 * connection closes.
 */
#include "store/sqlite/sqlite.hpp"

#include <sqlite3.h>

#include <cctype>
#include <filesystem>

namespace collections {
namespace {

// With a connection the message is its latest error; without one it is the generic text for code.
[[noreturn]] void fail(sqlite3* db, int code, std::string_view doing) {
  throw SqliteError(code,
                    std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

// The "file:" URI of a path: absolute, with every byte but the unreserved
// ones and "/" percent-encoded, so that "?", "#" and "%" in a name stay part of it.
std::string file_uri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  // The path is made absolute against the current directory. A space in a name, byte 0x20, is
  // written as kHex[2] and kHex[0], giving "%20".
  for (const char c : std::filesystem::absolute(path).string()) {
    // The unsigned cast keeps bytes above 127 nonnegative for isalnum and the shifts, so 0xC3
    // becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    }
  }
  return uri;
}

// Only the immutable mode passes a "file:" name, so only it needs SQLITE_OPEN_URI.
int open_flags(Database::Mode mode) {
  switch (mode) {
    case Database::Mode::read_write_create:
      return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case Database::Mode::read_only:
      return SQLITE_OPEN_READONLY;
    case Database::Mode::read_only_immutable:
      return SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  }
  // This is reached only for a value outside the enum, which falls back to read-only.
  return SQLITE_OPEN_READONLY;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Passing the size means the text need not be NUL-terminated. Since no tail pointer is asked
  // for, only the first statement in sql is compiled.
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::index_of(const char* name) const {
  const int index = sqlite3_bind_parameter_index(stmt_, name);
  // An unknown name, including its ":" prefix, gives index 0. This throws rather than silently
  // binding nothing.
  if (index == 0) throw SqliteError(SQLITE_RANGE, std::string("no parameter ") + name);
  return index;
}

Statement& Statement::bind(const char* name, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index_of(name), value);
  if (rc != SQLITE_OK) fail(db_, rc, "bind");
  return *this;
}

Statement& Statement::bind(const char* name, std::string_view value) {
  const int rc = sqlite3_bind_text(stmt_, index_of(name), value.data(),
                                   static_cast<int>(value.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(db_, rc, "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail never returns, so no value is needed after it.
  fail(db_, rc, "step");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // reset keeps the compiled statement for reuse. clear_bindings sets every parameter back to
  // NULL, so a reused statement never carries an earlier caller's value.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string Statement::column_text(int index) const {
  // Text is fetched before its byte count, so size matches the returned text. A NULL column gives
  // an empty string.
  const auto* text = sqlite3_column_text(stmt_, index);
  const int size = sqlite3_column_bytes(stmt_, index);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

Database::Database(const std::string& path, Mode mode) {
  // https://www.sqlite.org/uri.html#uriimmutable
  const std::string name =
      mode == Mode::read_only_immutable ? file_uri(path) + "?immutable=1" : path;
  const int rc =
      sqlite3_open_v2(name.c_str(), &db_, open_flags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A handle may exist even though opening failed, so its message is read first and the handle
    // closed before throwing.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    throw SqliteError(rc, "open " + path + ": " + message);
  }
  // With extended codes, SqliteError::code can be, for example, SQLITE_CONSTRAINT_UNIQUE rather
  // than plain SQLITE_CONSTRAINT.
  sqlite3_extended_result_codes(db_, 1);
  // A reader may meet a checkpoint or the writer's lock briefly; wait instead of failing.
  sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() {
  statements_.clear();  // statements must be finalised before the connection closes
  sqlite3_close(db_);
}

void Database::execute(const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // sqlite3_exec may leave error null, so the generic text for rc is used instead.
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw SqliteError(rc, message);
  }
}

std::int64_t Database::query_int(const std::string& sql) {
  Statement statement(db_, sql);
  // A query with no row yields 0.
  return statement.step() ? statement.column_int(0) : 0;
}

Statement& Database::cached(const std::string& sql) {
  // operator[] inserts an empty slot on first use. If preparing throws, the slot stays empty and
  // the next call tries again.
  auto& slot = statements_[sql];
  if (!slot) slot = std::make_unique<Statement>(db_, sql);
  // Each handout resets the statement, so one left mid-row by an earlier caller starts over with
  // no bindings. The reference stays valid across rehashes because the Statement lives on the
  // heap.
  slot->reset();
  return *slot;
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

SqlTransaction::SqlTransaction(Database& db, Kind kind) : db_(db) {
  // A deferred BEGIN takes no lock until the first read or write.
  db_.execute(kind == Kind::immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqlTransaction::~SqlTransaction() {
  if (open_) {
    try {
      // This runs only when commit never completed, including when COMMIT itself threw.
      db_.execute("ROLLBACK");
    } catch (const SqliteError&) {
      // SQLite may already have rolled back on its own (e.g. after SQLITE_FULL).
    }
  }
}

void SqlTransaction::commit() {
  db_.execute("COMMIT");
  open_ = false;
}

}  // namespace collections
