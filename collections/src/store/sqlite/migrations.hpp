#pragma once
// Schema migrations: numbered SQL files embedded in the binary at build time
// and applied in order, each once, tracked by SQLite's user_version.

#include <span>
#include <string_view>

#include "store/sqlite/sqlite.hpp"

namespace collections {

struct Migration {
  std::string_view name;  // file name, e.g. "001_init.sql"
  std::string_view sql;
};

/// Every migration file under sql/, in order (generated at build time).
std::span<const Migration> embedded_migrations();

/// Applies the migrations that the database has not seen yet, each in its own
/// transaction. Refuses a database written by a newer build.
void migrate(Database& db, std::span<const Migration> migrations = embedded_migrations());

}  // namespace collections
