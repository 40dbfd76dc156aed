/*
 * Helpers of the store-parameterised fixture: naming each instantiation by its store, and handing
 * out a fresh SQLite file or PostgreSQL database.
 */
#include "seeded_service.hpp"

#include "postgres_cluster.hpp"

namespace collections::testing {

std::string store_name(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::sqlite ? "Sqlite" : "Postgres";
}

std::string fresh_database(StoreKind kind, const TempDir& dir) {
  if (kind == StoreKind::sqlite) return dir.file("collections.db");
  return shared_cluster().create_database().uri;
}

}  // namespace collections::testing
