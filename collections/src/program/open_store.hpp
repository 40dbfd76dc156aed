#pragma once
// The one place that chooses which store keeps the service's data.

#include <memory>

#include "program/options.hpp"
#include "store/store.hpp"

namespace collections {

/// Opens the store the options name: a PostgreSQL database for a
/// postgresql:// or postgres:// URI, else the SQLite file at the path.
/// Throws naming the database and the cause when it cannot be used.
std::unique_ptr<Store> open_store(const Options& options);

}  // namespace collections
