#pragma once
// What an access token's protected header and claims must say, judged on the
// decoded JSON after the JOSE library has parsed the token. The signature is
// the library's business (bearer_token.cpp); these are the rules on top.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace collections {

/// The signing algorithms accepted: RSA PKCS#1 v1.5 and ECDSA P-256, both
/// with SHA-256. Everything else (none, HS*, PS*, ...) is refused.
enum class SigningAlg { rs256, es256 };

/// How far the service's clock and the token authority's may disagree, in
/// seconds, for exp and nbf.
inline constexpr double kClockLeewaySeconds = 60;

/// The configured issuer and audience a token must name.
struct TokenRules {
  std::string issuer;
  std::string audience;
};

/// The header's verdict: the algorithm and key id to verify with, or why not.
struct HeaderCheck {
  std::optional<SigningAlg> alg;
  std::string kid;
  std::string refusal;  // empty when accepted
};

/// alg "RS256" or "ES256", a non-empty text kid, typ (when present) "JWT" or
/// "at+jwt", and no crit extensions the service would have to understand.
HeaderCheck check_token_header(const nlohmann::json& header);

/// The claims' verdict: the agent's name when the token names one, or why the
/// token is refused.
struct ClaimsCheck {
  std::optional<std::string> username;  // preferred_username when it is text
  std::string refusal;                  // empty when accepted
};

/// iss equal to the issuer; aud equal to the audience or an array of texts
/// holding it; exp present and later than now (less the leeway); nbf, when
/// present, no later than now (plus the leeway); iat and sub, when present,
/// of their JSON types. now is in seconds since 1970.
ClaimsCheck check_token_claims(const nlohmann::json& claims, const TokenRules& rules, double now);

}  // namespace collections
