#pragma once
// A GoogleTest fixture: one service per test suite that checks bearer tokens,
// on a fresh demo database, trusting a fresh RSA key and a fresh EC P-256
// key; every test gets its own client connection, signed in as kTestAgent.

#include <gtest/gtest.h>

#include <memory>

#include "client.hpp"
#include "service_process.hpp"
#include "token_mint.hpp"

namespace collections::testing {

class SignedInService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    rsa_ = std::make_unique<SigningKey>(SigningKey::rsa("rsa-2026-01"));
    ec_ = std::make_unique<SigningKey>(SigningKey::ec("ec-2026-01"));
    write_file_atomically(dir_->file("jwks.json"), jwks_of({rsa_.get(), ec_.get()}));
    auto args = token_options(dir_->file("jwks.json"));
    args.insert(args.end(), {"--database", dir_->file("collections.db"), "--seed", "demo"});
    service_ = std::make_unique<ServiceProcess>(args);
  }
  static void TearDownTestSuite() {
    service_.reset();
    rsa_.reset();
    ec_.reset();
    dir_.reset();
  }

  void SetUp() override { api.sign_in(rsa().sign(access_claims())); }

  static ServiceProcess& service() { return *service_; }
  static const SigningKey& rsa() { return *rsa_; }
  static const SigningKey& ec() { return *ec_; }

  HttpClient http{service_->host(), service_->port()};
  CollectionsClient api{http};

 private:
  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<SigningKey> rsa_, ec_;
  static inline std::unique_ptr<ServiceProcess> service_;
};

}  // namespace collections::testing
