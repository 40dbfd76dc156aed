#pragma once
// The PostgreSQL schema: the numbered files under sql/postgres/, embedded at
// build time and applied in order, each once, tracked in schema_migrations.

#include <span>
#include <string_view>

#include "store/postgres/pg_connection.hpp"

namespace collections {

struct PostgresMigration {
  std::string_view name;  // file name, e.g. "001_init.sql"
  std::string_view sql;
};

/// Every migration file under sql/postgres/, in order (generated at build time).
std::span<const PostgresMigration> embedded_postgres_migrations();

/// Applies the migrations the database has not seen, each in its own
/// transaction, while holding a session advisory lock: of several processes
/// starting at once, one migrates and the others wait, then find nothing
/// left to do. Refuses a database migrated by a newer build.
void migrate_postgres(PgConnection& connection, std::span<const PostgresMigration> migrations =
                                                    embedded_postgres_migrations());

}  // namespace collections
