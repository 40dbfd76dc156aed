/*
 * Runs SQL on one libpq connection in non-blocking mode. The constructor connects and sets the
 * server's statement timeout. run and execute send their work without blocking, and await_result
 * flushes, polls and collects every result against one deadline per call. Each failure becomes a
 * PgError whose kind comes from the SQLSTATE and whose broken flag says whether the connection may
 * be used again; once broken_ is set, every later call throws at once. PgRows owns one result and
 * clears it when destroyed or replaced. hide_password scrubs the URI's password from messages that
 * name the connection.
 */
#include "pg_connection.hpp"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace collections {
namespace {

using Clock = std::chrono::steady_clock;

// What the client may wait for the server beyond the server's own statement
// timeout, which ends a slow statement with an error of its own first.
constexpr std::chrono::milliseconds kWaitSlack{2'000};

// Drops trailing newlines and spaces, then turns inner newlines and tabs into spaces so a
// multi-line message fits on one log line. For example, "ERROR:\tx\n" becomes "ERROR: x".
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// SQLSTATEs that say the database cannot serve now, not that the request is
// wrong: a lost or refused connection (class 08), a server shutting down or
// starting (57P01 to 57P03), a statement ended by the statement timeout
// (57014), too many connections (53300), a standby that takes no writes
// (25006, after a failover the old address may reach one) and a lock not
// granted (55P03).
bool means_unavailable(std::string_view state) {
  static constexpr std::array kStates = {"57P01", "57P02", "57P03", "57014",
                                         "53300", "25006", "55P03"};
  // Any state of class 08 matches by its prefix, so "08006" counts as unavailable even though it
  // is not listed.
  return state.starts_with("08") ||
         std::find(kStates.begin(), kStates.end(), state) != kStates.end();
}

// Turns each "%" followed by two hex digits into that byte and keeps everything else. "s%40x"
// becomes "s@x", while "a%4" and "%zz" stay as they are.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned value = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr ==
            text.data() + i + 3) {
      out.push_back(static_cast<char>(value));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  // The next search starts after the inserted text, so a replacement that contains the searched
  // text is not matched again. For example, replacing "a" with "aa" in "aa" gives "aaaa" and
  // stops.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

bool is_postgres_uri(std::string_view text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::string hide_password(std::string text, std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return text;
  const auto rest = uri.substr(scheme_end + 3);
  const auto authority = rest.substr(0, rest.find_first_of("/?"));
  std::vector<std::string_view> passwords;
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    const auto user = authority.substr(0, at);
    if (const auto colon = user.find(':'); colon != std::string_view::npos) {
      passwords.push_back(user.substr(colon + 1));
    }
  }
  if (const auto query = rest.find('?'); query != std::string_view::npos) {
    auto params = rest.substr(query + 1);
    while (!params.empty()) {
      const auto param = params.substr(0, params.find('&'));
      if (param.starts_with("password=")) passwords.push_back(param.substr(9));
      // min stops the last parameter, which has no "&" after it, from removing past the end.
      params.remove_prefix(std::min(params.size(), param.size() + 1));
    }
  }
  for (const auto password : passwords) {
    replace_all(text, password, "***");
    replace_all(text, percent_decoded(password), "***");
  }
  return text;
}

PgRows::PgRows(pg_result* result) : result_(result) {}
PgRows::~PgRows() {
  if (result_) PQclear(result_);
}
PgRows::PgRows(PgRows&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
// Clears the result it held before taking the other's, and leaves the other empty so its
// destructor clears nothing.
PgRows& PgRows::operator=(PgRows&& other) noexcept {
  if (this != &other) {
    if (result_) PQclear(result_);
    result_ = std::exchange(other.result_, nullptr);
  }
  return *this;
}

// A moved-from PgRows, or one made from null, has no result and counts zero rows.
int PgRows::size() const { return result_ ? PQntuples(result_) : 0; }

// Row and column must be in range and the result must be present; nothing here checks them.
std::string PgRows::text(int row, int column) const {
  return {PQgetvalue(result_, row, column),
          static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

// A SQL NULL reads as empty text and gives 0, as does text that from_chars cannot parse. A numeric
// prefix is still taken, so "12abc" gives 12.
std::int64_t PgRows::integer(int row, int column) const {
  const char* value = PQgetvalue(result_, row, column);
  std::int64_t n = 0;
  std::from_chars(value, value + PQgetlength(result_, row, column), n);
  return n;
}

// PQcmdTuples gives empty text for commands that report no count, and a missing result is read as
// empty too; both come out as 0.
std::int64_t PgRows::affected() const {
  const char* value = result_ ? PQcmdTuples(result_) : "";
  std::int64_t n = 0;
  std::from_chars(value, value + std::char_traits<char>::length(value), n);
  return n;
}

PgConnection::PgConnection(const PgSettings& settings)
    : wait_limit_(settings.statement_timeout + kWaitSlack) {
  // Ours come first: a value the URI gives replaces them (libpq reads the
  // expanded dbname in its place among the keywords).
  const auto timeout = std::to_string(settings.connect_timeout.count());
  const std::array<const char*, 4> keywords = {"connect_timeout", "application_name", "dbname",
                                               nullptr};
  const std::array<const char*, 4> values = {timeout.c_str(), "zuvo-collections",
                                             settings.uri.c_str(), nullptr};
  // The final 1 makes libpq expand dbname, so the whole URI is read as a connection string rather
  // than as a database name.
  conn_ = PQconnectdbParams(keywords.data(), values.data(), 1);
  // The half-made connection is finished here because a throwing constructor runs no destructor.
  // The message is passed through hide_password before it leaves.
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    throw PgError(PgError::Kind::unavailable, "", true,
                  hide_password("cannot connect to the database: " + trimmed(why), settings.uri));
  }
  // Non-blocking mode makes the sends return at once. await_result then flushes what remains and
  // waits under its own deadline.
  PQsetnonblocking(conn_, 1);
  // Notices ("relation already exists, skipping") are the server talking to
  // a person at a terminal; the service's standard error is for its failures.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  // With the default 10,000 ms this sends "SET statement_timeout = 10000", which the server reads
  // as milliseconds.
  execute("SET statement_timeout = " + std::to_string(settings.statement_timeout.count()));
}

PgConnection::~PgConnection() {
  if (conn_) PQfinish(conn_);
}

PgRows PgConnection::run(const PgStatement& statement,
                         const std::vector<std::optional<std::string>>& params) {
  if (broken_) fail_connection(statement.name);
  // A statement is prepared once per name on this connection. If the server rejects the prepare,
  // await_result throws before the name is recorded, so the next call prepares it again.
  if (!prepared_.contains(statement.name)) {
    if (!PQsendPrepare(conn_, statement.name, statement.sql, 0, nullptr)) {
      fail_connection(statement.name);
    }
    await_result(statement.name);
    prepared_.insert(statement.name);
  }
  std::vector<const char*> values;
  values.reserve(params.size());
  // Each nullopt becomes a null pointer, which libpq sends as SQL NULL. The pointers borrow the
  // strings in params, which outlive the call. Parameters and results are all in text format.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  if (!PQsendQueryPrepared(conn_, statement.name, static_cast<int>(values.size()), values.data(),
                           nullptr, nullptr, 0)) {
    fail_connection(statement.name);
  }
  return await_result(statement.name);
}

// The text may hold several statements. await_result keeps the last result that is not an error
// and throws the first error only after all results have arrived.
PgRows PgConnection::execute(const std::string& sql) {
  if (broken_) fail_connection(sql);
  if (!PQsendQuery(conn_, sql.c_str())) fail_connection(sql);
  return await_result(sql);
}

// Marks the connection broken before throwing, so every later run or execute comes back here
// without touching the socket.
void PgConnection::fail_connection(std::string_view what) {
  broken_ = true;
  throw PgError(PgError::Kind::unavailable, "", true,
                "the database connection failed during " + std::string(what) + ": " +
                    trimmed(conn_ ? PQerrorMessage(conn_) : "no connection"));
}

void PgConnection::wait_socket(bool for_write, Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  pollfd fd{PQsocket(conn_), static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
  if (fd.fd < 0) fail_connection("a wait");
  // A deadline that has already passed skips poll and counts as a timeout. For example, 3 ms past
  // the deadline gives left -3 and ready 0.
  const int ready = left > 0 ? poll(&fd, 1, static_cast<int>(left)) : 0;
  if (ready == 0) {
    broken_ = true;  // an answer may still come; this connection cannot tell which one it is
    throw PgError(
        PgError::Kind::unavailable, "", true,
        "the database did not answer within " + std::to_string(wait_limit_.count()) + " ms");
  }
}

PgRows PgConnection::await_result(std::string_view what) {
  // One deadline covers the whole exchange, flushing and reading alike. With the default 10,000 ms
  // statement timeout, wait_limit_ is 12,000 ms, and it is not reset between rounds.
  const auto deadline = Clock::now() + wait_limit_;
  // PQflush returns 1 while output is still queued, 0 once all of it is sent and -1 on failure.
  // Each 1 waits until the socket can take more.
  for (int flushed = PQflush(conn_); flushed != 0; flushed = PQflush(conn_)) {
    if (flushed < 0) fail_connection(what);
    wait_socket(true, deadline);
  }
  std::optional<PgError> error;
  PgRows kept(nullptr);
  // Results are read until PQgetResult returns null, because libpq takes no new command on a
  // connection until every result of the last one has been collected.
  for (;;) {
    while (PQisBusy(conn_)) {
      wait_socket(false, deadline);
      if (!PQconsumeInput(conn_)) fail_connection(what);
    }
    pg_result* result = PQgetResult(conn_);
    if (!result) break;
    const auto status = PQresultStatus(result);
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE ||
        status == PGRES_NONFATAL_ERROR) {
      // Only the first error is kept; later ones are cleared. 40001 (serialization failure) and
      // 40P01 (deadlock) ask for a retry, the states means_unavailable lists mean the database
      // cannot serve, and any other state, or none, puts the fault on the statement.
      if (!error) {
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const std::string sqlstate = state ? state : "";
        const auto kind = sqlstate == "40001" || sqlstate == "40P01" ? PgError::Kind::retry
                          : means_unavailable(sqlstate)              ? PgError::Kind::unavailable
                                                                     : PgError::Kind::statement;
        error.emplace(kind, sqlstate, false, trimmed(PQresultErrorMessage(result)));
      }
      PQclear(result);
    } else {
      // A later good result replaces the one kept, and the move assignment clears the old one.
      kept = PgRows(result);
    }
  }
  // A connection that has gone bad outweighs a statement error. It is thrown as unavailable and
  // broken, carrying the first error's SQLSTATE and message when there was one.
  if (PQstatus(conn_) == CONNECTION_BAD) {
    broken_ = true;
    throw PgError(PgError::Kind::unavailable, error ? error->sqlstate() : "", true,
                  "the database connection was lost during " + std::string(what) +
                      (error ? ": " + std::string(error->what()) : ""));
  }
  // A statement error is thrown only after every result has been drained, so the connection is
  // ready for its next command.
  if (error) throw *error;
  return kept;
}

}  // namespace collections
