// What checking one bearer token costs the service: an RS256 and an ES256
// token that pass every check, and garbage refused before any cryptography.

#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "sign_in/bearer_token.hpp"
#include "sign_in/jose.hpp"

namespace {

using namespace collections;

// The minted claims and the check share this issuer and audience, so the minted tokens meet the
// rules they are checked against.
const TokenRules kRules{"https://auth.bench.example/api/oidc", "zuvo-collections"};

struct Minted {
  std::shared_ptr<const KeySet> keys;
  std::string token;
};

// Makes a fresh key pair of the given type and size and signs a token with the private key. It
// returns the public half as a parsed key set; the private key is dropped on return.
Minted mint(int type, unsigned bits, jwa_alg alg) {
  auto priv = make_jwk();
  auto pub = make_jwk();
  r_jwk_generate_key_pair(priv.get(), pub.get(), type, bits, "bench");
  const auto now = static_cast<long long>(now_seconds());
  // The token is valid from the moment of minting for one hour, so nbf and exp pass for any check
  // made within that hour.
  const nlohmann::json claims = {{"iss", kRules.issuer},
                                 {"aud", kRules.audience},
                                 {"sub", "u-1"},
                                 {"iat", now},
                                 {"nbf", now},
                                 {"exp", now + 3600},
                                 {"scope", "openid profile"},
                                 {"preferred_username", "e.kpodo"}};
  auto jwt = make_jwt();
  r_jwt_set_full_claims_json_str(jwt.get(), claims.dump().c_str());
  r_jwt_set_sign_alg(jwt.get(), alg);
  auto token = take_library_text(r_jwt_serialize_signed(jwt.get(), priv.get(), 0));
  // Exports only the public key and wraps it as {"keys": [jwk]}, the shape parse_key_set reads.
  const auto set = nlohmann::json{
      {"keys", {nlohmann::json::parse(take_library_text(r_jwk_export_to_json_str(pub.get(), 0)))}}};
  return {parse_key_set(set.dump()).keys, std::move(token)};
}

// Checks the token once outside the timed loop. A refused token's check may stop early, and this
// keeps its cost from being reported as the cost of an accepted one.
void check(benchmark::State& state, const Minted& minted) {
  if (!minted.keys ||
      !check_bearer_token(minted.token, *minted.keys, kRules, now_seconds()).accepted()) {
    state.SkipWithError("the minted token is refused");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(check_bearer_token(minted.token, *minted.keys, kRules, now_seconds()));
  }
}

void BM_Rs256Token(benchmark::State& state) {
  // Static, so key generation runs once per process rather than on every call the framework makes.
  static const auto minted = mint(R_KEY_TYPE_RSA, 2048, R_JWA_ALG_RS256);
  check(state, minted);
}

void BM_Es256Token(benchmark::State& state) {
  static const auto minted = mint(R_KEY_TYPE_EC, 256, R_JWA_ALG_ES256);
  check(state, minted);
}

void BM_GarbageToken(benchmark::State& state) {
  static const auto minted = mint(R_KEY_TYPE_EC, 256, R_JWA_ALG_ES256);
  for (auto _ : state) {
    benchmark::DoNotOptimize(check_bearer_token("garbage", *minted.keys, kRules, now_seconds()));
  }
}

BENCHMARK(BM_Rs256Token)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Es256Token)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GarbageToken)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
