#pragma once
// A GoogleTest fixture: one service per test suite, on a fresh database
// seeded with the demo invoices; every test gets its own client connection.
// Tests of one suite share the service, so each uses its own invoices.

#include <gtest/gtest.h>

#include <memory>

#include "client.hpp"
#include "service_process.hpp"

namespace collections::testing {

class SeededService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    service_ = std::make_unique<ServiceProcess>(
        std::vector<std::string>{"--database", dir_->file("collections.db"), "--seed", "demo"});
  }
  static void TearDownTestSuite() {
    service_.reset();
    dir_.reset();
  }

  static ServiceProcess& service() { return *service_; }

  HttpClient http{service_->host(), service_->port()};
  CollectionsClient api{http};

 private:
  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<ServiceProcess> service_;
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
