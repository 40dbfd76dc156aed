/*
 * Reads SQLite's user_version as the count of migrations already applied and refuses a database
 * that is ahead of the given list. It then applies each remaining migration in its own immediate
 * transaction and raises user_version inside that same transaction, so a failure leaves the
 * version at the last migration that committed.
 */
#include "store/sqlite/migrations.hpp"

#include <stdexcept>
#include <string>

namespace collections {

void migrate(Database& db, std::span<const Migration> migrations) {
  const auto applied = db.query_int("PRAGMA user_version");
  if (applied > static_cast<std::int64_t>(migrations.size())) {
    throw std::runtime_error("the database has schema version " + std::to_string(applied) +
                             ", newer than this build knows (" + std::to_string(migrations.size()) +
                             ")");
  }
  // Starting from applied skips what is done. For example, with applied 2 of 5 migrations, indexes
  // 2, 3 and 4 run and the version ends at 5.
  for (auto version = static_cast<std::size_t>(applied); version < migrations.size(); ++version) {
    SqlTransaction tx(db, SqlTransaction::Kind::immediate);
    db.execute(std::string(migrations[version].sql));
    // PRAGMA takes no bound parameters; the value is our own loop counter.
    db.execute("PRAGMA user_version = " + std::to_string(version + 1));
    tx.commit();
  }
}

}  // namespace collections
