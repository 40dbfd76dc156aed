// The key set over the service's life: read at start (or refused there), and
// read again on SIGHUP without a restart. Also the command lines that may not
// start a service at all.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/client.hpp"
#include "support/service_process.hpp"
#include "support/token_mint.hpp"

namespace collections::testing {
namespace {

using namespace std::chrono_literals;

// The status of a read made with token, on a fresh connection.
int read_status(const ServiceProcess& service, const std::string& token) {
  // A new client per call, so each read runs on a fresh connection signed in with just this token.
  HttpClient http(service.host(), service.port());
  CollectionsClient api(http);
  api.sign_in(token);
  // An invoice of the demo seed: 200 if the token's key is in the set in use, 401 otherwise.
  return api.get_invoice("INV-2024-00847").status;
}

// Polls until check holds or limit passes; a reload is asynchronous to the test.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = 10s) {
  // check runs at least once, so a condition that already holds returns true without sleeping;
  // otherwise it is checked again every 20 ms until the limit passes.
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!check()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Each test gets its own temporary directory and key-set path there. The file is not created here:
// each test writes it or leaves it missing.
class KeyRotationTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string jwks = dir.file("jwks.json");
  std::vector<std::string> args(std::vector<std::string> more = {}) {
    auto all = token_options(jwks);
    all.insert(all.end(), {"--database", dir.file("c.db"), "--seed", "demo"});
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
};

TEST_F(KeyRotationTest, SighupSwapsInTheNewKeysAndKeepsTheOldOnesWhenTheFileIsBad) {
  const auto old_key = SigningKey::rsa("2026-01");
  const auto new_key = SigningKey::ec("2026-02");
  write_file_atomically(jwks, jwks_of({&old_key}));
  ServiceProcess service(args());
  // The start-up line gives issuer, audience, the key count and the path.
  EXPECT_NE(service.output().find("checking bearer tokens of issuer " + kTestIssuer +
                                  " for audience " + kTestAudience + " with 1 key from " + jwks),
            std::string::npos)
      << service.output();
  const auto old_token = old_key.sign(access_claims());
  const auto new_token = new_key.sign(access_claims());
  // Before the reload, only the old key's tokens are accepted.
  EXPECT_EQ(read_status(service, old_token), 200);
  EXPECT_EQ(read_status(service, new_token), 401);

  write_file_atomically(jwks, jwks_of({&new_key}));
  // The file is replaced before the signal, so the reload reads the new set; the reload runs
  // alongside the test, hence the polling.
  ASSERT_EQ(kill(service.pid(), SIGHUP), 0);
  EXPECT_TRUE(eventually([&] { return read_status(service, new_token) == 200; }));
  // The old key is dropped once the new set is in use.
  EXPECT_EQ(read_status(service, old_token), 401);
  EXPECT_NE(service.output().find("SIGHUP: " + jwks + ": 1 key now in use"), std::string::npos);

  // A broken file, then a missing one: the keys in use stay, and it is said.
  for (const bool remove : {false, true}) {
    if (remove) {
      std::filesystem::remove(jwks);
    } else {
      write_file_atomically(jwks, R"({"keys": [{"kty": "RSA", "kid": "half)");
    }
    // Only output after this point is searched, so the previous round's message cannot satisfy
    // this round's check.
    const auto said_before = service.output().size();
    ASSERT_EQ(kill(service.pid(), SIGHUP), 0);
    EXPECT_TRUE(eventually([&] {
      return service.output().find("keeping the 1 key already in use", said_before) !=
             std::string::npos;
    })) << service.output();
    // The key kept in use still admits its token.
    EXPECT_EQ(read_status(service, new_token), 200);
  }
  // The missing-file round reports the system's error text.
  EXPECT_NE(service.output().find(jwks + ": cannot be read: No such file or directory"),
            std::string::npos);
  EXPECT_EQ(service.output().find(new_token), std::string::npos);  // never a token in the log
  // A SIGTERM stop must end with status 0.
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// Started without any token options; a SIGHUP is only logged as ignored and the service keeps
// answering.
TEST_F(KeyRotationTest, SighupDoesNotStopAServiceWithoutTokens) {
  ServiceProcess service({"--database", dir.file("c.db")});
  ASSERT_EQ(kill(service.pid(), SIGHUP), 0);
  EXPECT_TRUE(
      eventually([&] { return service.output().find("SIGHUP ignored") != std::string::npos; }));
  HttpClient http(service.host(), service.port());
  EXPECT_EQ(CollectionsClient(http).summary().status, 200);
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

// Each unusable key set makes the start exit 1 with the path and the cause, before any database
// file is made.
TEST_F(KeyRotationTest, AnUnusableKeySetStopsTheStartWithThePathAndTheCause) {
  const auto key = SigningKey::rsa("k");
  const struct {
    const char* name;
    std::optional<std::string> content;  // nullopt: no file at all
    std::string cause;
  } cases[] = {
      {"a missing file", std::nullopt, ": cannot be read: No such file or directory"},
      {"not JSON", "-----BEGIN PUBLIC KEY-----", ": is not JSON"},
      {"a single key, not a set", key.public_jwk().dump(),
       ": is not a JSON Web Key Set: it has no \"keys\" array"},
      {"only an HMAC secret", R"({"keys":[{"kty":"oct","kid":"h","k":"c2VjcmV0"}]})",
       ": holds no usable key"},
  };
  for (const auto& c : cases) {
    // Removed first so each case starts with no file; the nullopt case leaves it absent.
    std::filesystem::remove(jwks);
    if (c.content) write_file_atomically(jwks, *c.content);
    const auto result = run_to_exit(args({"--listen", "127.0.0.1:0"}));
    EXPECT_EQ(result.status, 1) << c.name << ": " << result.output;
    EXPECT_NE(result.output.find("zuvo-collections: " + jwks + c.cause), std::string::npos)
        << c.name << ": " << result.output;
    // The refusal comes before the database is opened, so c.db must not exist.
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.db"))) << c.name;
  }
}

TEST_F(KeyRotationTest, CommandLinesThatWouldExposeTheServiceAreRefused) {
  const std::string unauthenticated =
      "an unauthenticated service is never reachable from the network: give --token-issuer, "
      "--token-audience and --jwks to listen on 0.0.0.0";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--listen", "0.0.0.0:0"}, unauthenticated},
      {{"--listen", "0.0.0.0:0", "--tls-cert", "c.pem", "--tls-key", "k.pem"}, unauthenticated},
      {{"--token-issuer", kTestIssuer, "--jwks", jwks},
       "--token-issuer, --token-audience and --jwks go together: --token-audience is missing"},
      {{"--listen", "0.0.0.0:0", "--token-issuer", kTestIssuer, "--token-audience", kTestAudience,
        "--jwks", jwks},
       "plain HTTP is served only on a loopback address"},
  };
  for (const auto& c : cases) {
    const auto result = run_to_exit(c.args);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_NE(result.output.find("zuvo-collections: " + c.message), std::string::npos)
        << result.output;
  }
}

}  // namespace
}  // namespace collections::testing
