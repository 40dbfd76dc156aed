#include "program/open_store.hpp"

#include "store/sqlite/sqlite_store.hpp"

namespace collections {

std::unique_ptr<Store> open_store(const Options& options) {
  return std::make_unique<SqliteStore>(options.database);
}

}  // namespace collections
