#include "sign_in/bearer_token.hpp"

#include <algorithm>
#include <chrono>

#include "sign_in/jose.hpp"

namespace collections {
namespace {

using json = nlohmann::json;

TokenCheck refuse(std::string why) { return {std::nullopt, std::move(why)}; }

// The characters of a JWS in compact form: three base64url parts joined by
// dots. A JWE has five parts and is refused here already.
bool compact_jws_shape(std::string_view token) {
  const bool alphabet = std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
  return alphabet && std::count(token.begin(), token.end(), '.') == 2;
}

json decode(const std::string& text) { return json::parse(text, nullptr, false); }

jwa_alg library_alg(SigningAlg alg) {
  return alg == SigningAlg::rs256 ? R_JWA_ALG_RS256 : R_JWA_ALG_ES256;
}

KeyKind key_kind_for(SigningAlg alg) {
  return alg == SigningAlg::rs256 ? KeyKind::rsa : KeyKind::ec_p256;
}

}  // namespace

TokenCheck check_bearer_token(std::string_view token, const KeySet& keys, const TokenRules& rules,
                              double now) {
  if (token.size() > kMaxTokenBytes) return refuse("too long");
  if (!compact_jws_shape(token)) return refuse("not a compact JWS");

  auto jwt = make_jwt();
  // R_PARSE_NONE: no unsigned token, and no key taken from the token's own
  // header (jwk, jku, x5c, x5u); R_FLAG_IGNORE_REMOTE: never fetch anything.
  if (r_jwt_advanced_parsen(jwt.get(), token.data(), token.size(), R_PARSE_NONE,
                            R_FLAG_IGNORE_REMOTE) != RHN_OK ||
      r_jwt_get_type(jwt.get()) != R_JWT_TYPE_SIGN) {
    return refuse("not a signed JWT");
  }

  const auto header =
      check_token_header(decode(take_library_text(r_jwt_get_full_header_str(jwt.get()))));
  if (!header.alg) return refuse(header.refusal);
  if (r_jwt_get_sign_alg(jwt.get()) != library_alg(*header.alg)) return refuse("alg mismatch");
  const auto key = keys.by_kid.find(header.kid);
  if (key == keys.by_kid.end()) return refuse("unknown kid");
  // RS256 only with an RSA key, ES256 only with a P-256 key: a token may not
  // choose how the key is used.
  if (key->second.kind != key_kind_for(*header.alg)) return refuse("alg does not fit the key");

  // A fresh copy of the key per check: the library's key objects are not
  // meant to be shared between threads.
  auto jwk = make_jwk();
  if (r_jwk_import_from_json_str(jwk.get(), key->second.jwk_json.c_str()) != RHN_OK) {
    return refuse("key unreadable");
  }
  if (r_jwt_verify_signature(jwt.get(), jwk.get(), R_FLAG_IGNORE_REMOTE) != RHN_OK) {
    return refuse("bad signature");
  }

  const auto claims = check_token_claims(
      decode(take_library_text(r_jwt_get_full_claims_str(jwt.get()))), rules, now);
  if (!claims.refusal.empty()) return refuse(claims.refusal);
  return {claims.username, {}};
}

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace collections
