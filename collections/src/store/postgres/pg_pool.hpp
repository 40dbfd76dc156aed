#pragma once
// The connections of one service process to its PostgreSQL database. A lease
// takes an idle connection or opens a new one, and gives it back when it ends
// unless the connection broke; a broken one also empties the idle list, whose
// connections most likely went down with it (a restarted server). For a
// second after a connection could not be made, leases fail at once instead
// of each waiting out the connect timeout again, so a queue of requests meets
// a database that is down in one connect timeout, not in one per request.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "store/postgres/pg_connection.hpp"

namespace collections {

class PgPool {
 public:
  /// Keeps at most capacity idle connections; opens none until asked.
  PgPool(PgSettings settings, std::size_t capacity);

  class Lease {
   public:
    Lease(PgPool& pool, std::unique_ptr<PgConnection> connection, bool reused)
        : pool_(pool), connection_(std::move(connection)), reused_(reused) {}
    ~Lease() { pool_.give_back(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PgConnection& operator*() { return *connection_; }
    PgConnection* operator->() { return connection_.get(); }
    /// The connection was idle in the pool before: it may have died there.
    [[nodiscard]] bool reused() const { return reused_; }

   private:
    PgPool& pool_;
    std::unique_ptr<PgConnection> connection_;
    bool reused_;
  };

  /// Throws PgError(unavailable) when no connection can be made.
  Lease lease();

  [[nodiscard]] const PgSettings& settings() const { return settings_; }

 private:
  void give_back(std::unique_ptr<PgConnection> connection);

  PgSettings settings_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
  std::optional<std::chrono::steady_clock::time_point> failed_at_;
  std::string failure_;
};

}  // namespace collections
