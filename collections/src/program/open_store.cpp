/*
 * Opens a SQLite file unless the database option is a PostgreSQL URI; in that case it opens a
 * PostgreSQL store with the configured statement timeout and pool size.
 */
#include "program/open_store.hpp"

#include "store/postgres/postgres_store.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace collections {

std::unique_ptr<Store> open_store(const Options& options) {
  if (!options.postgres()) return std::make_unique<SqliteStore>(options.database);
  PgSettings settings;
  settings.uri = options.database;
  settings.statement_timeout = std::chrono::seconds(options.statement_timeout);
  return std::make_unique<PostgresStore>(std::move(settings), options.database_pool);
}

}  // namespace collections
