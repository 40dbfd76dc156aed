#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared statements
// bound by parameter name, and a scoped transaction. Failures throw SqliteError.
// A Database is not thread-safe; give each thread its own or guard it.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace collections {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  [[nodiscard]] int code() const { return code_; }

 private:
  int code_;
};

/// A prepared statement. Parameters are bound by their name (":invoice"), so a
/// value from outside can only ever be data, never SQL.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(const char* name, std::int64_t value);
  Statement& bind(const char* name, std::string_view value);
  /// Steps once; true while a row is available.
  bool step();
  /// Runs a statement that returns no rows.
  void run();
  void reset();

  [[nodiscard]] std::int64_t column_int(int index) const;
  [[nodiscard]] std::string column_text(int index) const;

 private:
  int index_of(const char* name) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  enum class Mode {
    read_write_create,
    read_only,
    // Reads the file as it lies, taking no lock and creating no -wal or -shm
    // file: only for a file that nothing writes meanwhile and that has no -wal.
    read_only_immutable,
  };
  Database(const std::string& path, Mode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs one or more statements without parameters (schema, pragmas).
  void execute(const std::string& sql);
  /// The first column of the first row of a parameterless query.
  std::int64_t query_int(const std::string& sql);
  /// A statement prepared once per connection and reset before each use.
  Statement& cached(const std::string& sql);
  std::int64_t changes() const;

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
};

/// A transaction that rolls back unless committed.
class SqlTransaction {
 public:
  /// immediate takes the write lock at once, so the reads inside see the
  /// state that the writes will be based on.
  enum class Kind { deferred, immediate };
  SqlTransaction(Database& db, Kind kind);
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace collections
