#pragma once
// A thin layer over one libpq connection: statements prepared once per
// connection and run with text parameters, every wait bounded by a deadline
// of our own (a server that stops answering, or a network that drops packets,
// would otherwise hold the thread for as long as TCP keeps trying), and every
// failure thrown as a PgError that says whether the connection is still usable
// and whether the database is unavailable rather than the request at fault.
// A PgConnection is not thread-safe; one thread uses it at a time.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct pg_conn;
struct pg_result;

namespace collections {

/// How connections are made and how long their work may take.
struct PgSettings {
  std::string uri;  // passed to libpq as it is
  /// Used when the URI names no connect_timeout of its own.
  std::chrono::seconds connect_timeout{5};
  /// The server ends a statement that runs longer; our own wait ends a
  /// little later, for a server that cannot say so.
  std::chrono::milliseconds statement_timeout{10'000};
};

class PgError : public std::runtime_error {
 public:
  enum class Kind {
    statement,    // the statement failed; the connection is fine
    retry,        // a serialization failure or deadlock: run the transaction again
    unavailable,  // the database cannot serve now (down, shutting down, timed out)
  };
  PgError(Kind kind, std::string sqlstate, bool broken, const std::string& what)
      : std::runtime_error(what), kind_(kind), sqlstate_(std::move(sqlstate)), broken_(broken) {}
  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] const std::string& sqlstate() const { return sqlstate_; }
  /// The connection is lost and must not be used again.
  [[nodiscard]] bool broken() const { return broken_; }

 private:
  Kind kind_;
  std::string sqlstate_;
  bool broken_;
};

/// The rows of one result, as text.
class PgRows {
 public:
  explicit PgRows(pg_result* result);
  ~PgRows();
  PgRows(PgRows&& other) noexcept;
  PgRows& operator=(PgRows&& other) noexcept;
  PgRows(const PgRows&) = delete;
  PgRows& operator=(const PgRows&) = delete;

  [[nodiscard]] int size() const;
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::string text(int row, int column) const;
  [[nodiscard]] std::int64_t integer(int row, int column) const;
  /// Rows an INSERT, UPDATE or DELETE touched.
  [[nodiscard]] std::int64_t affected() const;

 private:
  pg_result* result_;
};

/// A statement with its name on the connection, prepared on first use.
struct PgStatement {
  const char* name;
  const char* sql;
};

class PgConnection {
 public:
  /// Connects (bounded by the connect timeout) and sets the statement timeout.
  /// Throws PgError(unavailable) naming the host and port, never the password.
  explicit PgConnection(const PgSettings& settings);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  /// Runs statement with params ($1, $2, …; nullopt is NULL).
  PgRows run(const PgStatement& statement, const std::vector<std::optional<std::string>>& params);
  /// Runs SQL text without parameters (one or more statements).
  PgRows execute(const std::string& sql);

  [[nodiscard]] bool broken() const { return broken_; }

 private:
  // Waits for the result of what was sent; throws PgError on failure.
  PgRows await_result(std::string_view what);
  void wait_socket(bool for_write, std::chrono::steady_clock::time_point deadline);
  [[noreturn]] void fail_connection(std::string_view what);

  pg_conn* conn_ = nullptr;
  std::chrono::milliseconds wait_limit_;
  std::unordered_set<std::string> prepared_;
  bool broken_ = false;
};

/// Whether text is a PostgreSQL connection URI rather than a file path.
bool is_postgres_uri(std::string_view text);

/// text with the password of uri (in its user part or its query) replaced by
/// "***": for every log line and message that names the database.
std::string hide_password(std::string text, std::string_view uri);

}  // namespace collections
