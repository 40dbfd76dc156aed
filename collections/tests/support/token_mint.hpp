#pragma once
// Mints access tokens for tests the way the sign-in authority does: fresh
// RSA and EC P-256 key pairs made with the JOSE library, a JWKS file of their
// public halves, and tokens signed with them (or deliberately not).

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sign_in/jose.hpp"

namespace collections::testing {

inline const std::string kTestIssuer = "https://auth.test.example/api/oidc";
inline const std::string kTestAudience = "zuvo-collections";
inline const std::string kTestAgent = "e.kpodo";

class SigningKey {
 public:
  /// A fresh RSA 2048 (RS256) or EC P-256 (ES256) key pair named kid.
  static SigningKey rsa(const std::string& kid);
  static SigningKey ec(const std::string& kid);

  const std::string& kid() const { return kid_; }
  /// The public key as a JWK object.
  nlohmann::json public_jwk() const;

  /// A token over claims, header members added to {alg, kid}. kid_override
  /// names another kid in the header ("" leaves the kid out).
  std::string sign(const nlohmann::json& claims,
                   const nlohmann::json& header = nlohmann::json::object()) const;
  std::string sign_with_kid(const std::string& kid_override, const nlohmann::json& claims) const;

  /// The public key in PEM, the bytes an HS256 confusion attack signs with.
  std::string public_pem() const;

 private:
  SigningKey(JwkHandle private_key, JwkHandle public_key, std::string kid, bool is_rsa);
  JwkHandle private_;
  JwkHandle public_;
  std::string kid_;
  bool rsa_;
};

/// The claims the authority puts in an access token, valid from now for an hour.
nlohmann::json access_claims(const std::string& username = kTestAgent);

/// A JSON Web Key Set of the keys' public halves.
std::string jwks_of(const std::vector<const SigningKey*>& keys);

/// Writes text to path, replacing the file in one step (as a key rotation would).
void write_file_atomically(const std::string& path, const std::string& text);

/// Base64url without padding, as JOSE writes its parts.
std::string base64url(const std::string& bytes);

/// A token signed HS256 with the given secret bytes, its header naming kid.
std::string sign_hs256(const std::string& secret, const std::string& kid,
                       const nlohmann::json& claims);

/// The three options that turn token checking on, for the given JWKS file.
std::vector<std::string> token_options(const std::string& jwks_path);

}  // namespace collections::testing
