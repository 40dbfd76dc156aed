#pragma once
// The fixture of the service's process tests, run once against each store.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "client.hpp"
#include "service_process.hpp"

namespace collections::testing {

/// Where a test's service keeps its data.
enum class StoreKind { sqlite, postgres };

/// Every store, as the values of a parameterised suite:
/// INSTANTIATE_TEST_SUITE_P(Stores, SomeTest, every_store(), store_name).
inline auto every_store() { return ::testing::Values(StoreKind::sqlite, StoreKind::postgres); }
std::string store_name(const ::testing::TestParamInfo<StoreKind>& info);

/// The --database value of a fresh, empty database of kind: a file in dir,
/// or a new database of this binary's throwaway PostgreSQL cluster.
std::string fresh_database(StoreKind kind, const TempDir& dir);

/// A GoogleTest fixture, parameterised by the store: one service per store
/// and test suite, on a fresh database seeded with the demo invoices; every
/// test gets its own client connection. Tests of one suite share the
/// service, so each uses its own invoices.
class SeededService : public ::testing::TestWithParam<StoreKind> {
 protected:
  static void TearDownTestSuite() {
    services_.clear();
    dirs_.clear();
  }

  ServiceProcess& service() {
    auto& started = services_[GetParam()];
    if (!started) {
      auto& dir = dirs_[GetParam()];
      dir = std::make_unique<TempDir>();
      started = std::make_unique<ServiceProcess>(std::vector<std::string>{
          "--database", fresh_database(GetParam(), *dir), "--seed", "demo"});
    }
    return *started;
  }

  HttpClient http{service().host(), service().port()};
  CollectionsClient api{http};

 private:
  static inline std::map<StoreKind, std::unique_ptr<TempDir>> dirs_;
  static inline std::map<StoreKind, std::unique_ptr<ServiceProcess>> services_;
};

/// A demo invoice number: 847 gives "INV-2024-00847".
inline std::string demo_invoice(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "INV-2024-%05d", n);
  return text;
}

/// Cedis as the two-decimal text an agent reads, to compare money exactly.
inline std::string cedis(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

}  // namespace collections::testing
