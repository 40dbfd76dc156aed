#include "store/postgres/postgres_migrations.hpp"

#include <stdexcept>
#include <string>

namespace collections {
namespace {

// The advisory lock key that migration takes: "zuvo" in ASCII.
constexpr const char* kMigrationLock = "2053600879";

constexpr PgStatement kAppliedVersion{"applied_version",
                                      "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"};
constexpr PgStatement kRecordVersion{
    "record_version", "INSERT INTO schema_migrations (version, name) VALUES ($1, $2)"};

// Holds the session advisory lock until the end of the scope, even when
// migration fails, so a connection given back to the pool holds none.
class MigrationLock {
 public:
  explicit MigrationLock(PgConnection& c) : c_(c) {
    c_.execute(std::string("SELECT pg_advisory_lock(") + kMigrationLock + ")");
  }
  ~MigrationLock() {
    if (c_.broken()) return;  // the session, and its lock, are gone
    try {
      c_.execute(std::string("SELECT pg_advisory_unlock(") + kMigrationLock + ")");
    } catch (const PgError&) {  // the connection is dropped as broken
    }
  }
  MigrationLock(const MigrationLock&) = delete;
  MigrationLock& operator=(const MigrationLock&) = delete;

 private:
  PgConnection& c_;
};

}  // namespace

void migrate_postgres(PgConnection& c, std::span<const PostgresMigration> migrations) {
  MigrationLock lock(c);
  c.execute(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
      "applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
  const auto applied = c.run(kAppliedVersion, {}).integer(0, 0);
  if (applied > static_cast<std::int64_t>(migrations.size())) {
    throw std::runtime_error("the database has schema version " + std::to_string(applied) +
                             ", newer than this build knows (" + std::to_string(migrations.size()) +
                             ")");
  }
  for (auto version = static_cast<std::size_t>(applied); version < migrations.size(); ++version) {
    c.execute("BEGIN");
    try {
      c.execute(std::string(migrations[version].sql));
      c.run(kRecordVersion, {std::to_string(version + 1), std::string(migrations[version].name)});
      c.execute("COMMIT");
    } catch (...) {
      if (!c.broken()) c.execute("ROLLBACK");
      throw;
    }
  }
}

}  // namespace collections
