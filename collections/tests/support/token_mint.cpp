/*
 * Makes RSA 2048 and EC P-256 key pairs with the JOSE library and signs tokens with them for
 * tests. A SigningKey owns a private and a public JWK handle: sign and sign_with_kid go through
 * serialize with the private half, while public_jwk and public_pem export the public half, and
 * jwks_of gathers several public halves into one key set. access_claims builds the claim set those
 * calls sign, sign_hs256 signs with raw secret bytes instead of a key pair, and require turns any
 * failed library step into an exception.
 */
#include "token_mint.hpp"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace collections::testing {
namespace {

using json = nlohmann::json;

// Every failing step throws std::runtime_error with the step's name, so a test stops at once
// instead of going on with an unsigned or partial token.
void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("token minting failed: ") + what);
}

// The full header and the full claims replace whatever the token held, and the algorithm is set
// separately from the header object.
std::string serialize(jwt_t* jwt, jwk_t* key, jwa_alg alg, const json& header, const json& claims) {
  require(r_jwt_set_full_header_json_str(jwt, header.dump().c_str()) == RHN_OK, "header");
  require(r_jwt_set_full_claims_json_str(jwt, claims.dump().c_str()) == RHN_OK, "claims");
  require(r_jwt_set_sign_alg(jwt, alg) == RHN_OK, "alg");
  // An empty serialized text is the only failure signal checked for the signing step itself.
  auto token = take_library_text(r_jwt_serialize_signed(jwt, key, 0));
  require(!token.empty(), "signature");
  return token;
}

}  // namespace

SigningKey::SigningKey(JwkHandle private_key, JwkHandle public_key, std::string kid, bool is_rsa)
    : private_(std::move(private_key)),
      public_(std::move(public_key)),
      kid_(std::move(kid)),
      rsa_(is_rsa) {}

// The kid is given to the generator, and the same kid is kept in kid_ for the header and the key
// set.
SigningKey SigningKey::rsa(const std::string& kid) {
  auto priv = make_jwk();
  auto pub = make_jwk();
  require(
      r_jwk_generate_key_pair(priv.get(), pub.get(), R_KEY_TYPE_RSA, 2048, kid.c_str()) == RHN_OK,
      "RSA key");
  return SigningKey(std::move(priv), std::move(pub), kid, true);
}

SigningKey SigningKey::ec(const std::string& kid) {
  auto priv = make_jwk();
  auto pub = make_jwk();
  // 256 bits with the EC key type gives the P-256 curve that ES256 needs.
  require(r_jwk_generate_key_pair(priv.get(), pub.get(), R_KEY_TYPE_EC, 256, kid.c_str()) == RHN_OK,
          "EC key");
  return SigningKey(std::move(priv), std::move(pub), kid, false);
}

json SigningKey::public_jwk() const {
  // The library's JSON text is parsed into a JSON object, so jwks_of can push it into the "keys"
  // array as an object rather than a string.
  return json::parse(take_library_text(r_jwk_export_to_json_str(public_.get(), 0)));
}

std::string SigningKey::sign(const json& claims, const json& header) const {
  auto jwt = make_jwt();
  // The algorithm follows the key type: RS256 for an RSA pair, ES256 for an EC pair.
  return serialize(jwt.get(), private_.get(), rsa_ ? R_JWA_ALG_RS256 : R_JWA_ALG_ES256, header,
                   claims);
}

std::string SigningKey::sign_with_kid(const std::string& kid_override, const json& claims) const {
  // The kid is changed on a copy, so the stored private key and later sign calls keep the original
  // kid.
  JwkHandle key(r_jwk_copy(private_.get()));
  if (kid_override.empty()) {
    r_jwk_delete_property_str(key.get(), "kid");
  } else {
    r_jwk_set_property_str(key.get(), "kid", kid_override.c_str());
  }
  auto jwt = make_jwt();
  return serialize(jwt.get(), key.get(), rsa_ ? R_JWA_ALG_RS256 : R_JWA_ALG_ES256, json::object(),
                   claims);
}

std::string SigningKey::public_pem() const {
  unsigned char pem[4096];
  // length goes in as the buffer's capacity and comes back as the number of PEM bytes written.
  std::size_t length = sizeof pem;
  require(r_jwk_export_to_pem_der(public_.get(), R_FORMAT_PEM, pem, &length, 0) == RHN_OK, "PEM");
  return std::string(reinterpret_cast<const char*>(pem), length);
}

json access_claims(const std::string& username) {
  // Whole seconds since the epoch: with now = 1000, iat and nbf are 1000, exp is 4600 and jti is
  // "j-1000", so two tokens minted in the same second share a jti.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return {{"iss", kTestIssuer},
          {"sub", "u-1f2e3d"},
          {"aud", kTestAudience},
          {"client_id", "zuvo-desk"},
          {"jti", "j-" + std::to_string(now)},
          {"type", "access_token"},
          {"iat", now},
          {"exp", now + 3600},
          {"nbf", now},
          {"scope", "openid profile"},
          {"preferred_username", username}};
}

std::string jwks_of(const std::vector<const SigningKey*>& keys) {
  json set = {{"keys", json::array()}};
  for (const auto* key : keys) set["keys"].push_back(key->public_jwk());
  return set.dump();
}

void write_file_atomically(const std::string& path, const std::string& text) {
  // The temporary stream is a full-expression temporary, so it is flushed and closed before the
  // rename replaces path in one step.
  const auto temporary = path + ".new";
  std::ofstream(temporary, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::rename(temporary, path);
}

std::string base64url(const std::string& bytes) {
  // EVP_EncodeBlock writes 4 characters per 3 bytes, rounded up, plus a terminating NUL: 5 bytes
  // need 4 * 3 + 1 = 9 characters and return n = 12... no, n = 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (auto& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

std::string sign_hs256(const std::string& secret, const std::string& kid, const json& claims) {
  auto key = make_jwk();
  require(r_jwk_import_from_symmetric_key(key.get(),
                                          reinterpret_cast<const unsigned char*>(secret.data()),
                                          secret.size()) == RHN_OK,
          "HMAC key");
  // The kid is set on the imported key, not in the header object that serialize receives.
  r_jwk_set_property_str(key.get(), "kid", kid.c_str());
  auto jwt = make_jwt();
  return serialize(jwt.get(), key.get(), R_JWA_ALG_HS256, json::object(), claims);
}

std::vector<std::string> token_options(const std::string& jwks_path) {
  // Three option-value pairs: issuer, audience and the key-set file.
  return {"--token-issuer", kTestIssuer, "--token-audience", kTestAudience, "--jwks", jwks_path};
}

}  // namespace collections::testing
