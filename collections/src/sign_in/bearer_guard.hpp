#pragma once
// The sign-in check at the API's door: a request under /api/ must carry
// "Authorization: Bearer <token>" with a token check_bearer_token accepts.
// A refusal is a 401 with a WWW-Authenticate challenge (RFC 6750 section 3)
// that says no more than whether a token was presented.

#include <variant>

#include "http/http_types.hpp"
#include "records/caller.hpp"
#include "sign_in/token_contents.hpp"
#include "sign_in/token_keys.hpp"

namespace collections {

/// The challenges: to a request without a bearer token, and to one whose token is refused.
inline constexpr const char* kBearerChallenge = "Bearer";
inline constexpr const char* kInvalidTokenChallenge = R"(Bearer error="invalid_token")";

/// The texts for the agent, in the 401's {"error": "..."} body.
inline constexpr const char* kSignInMessage = "Sign in to use the Collections service";
inline constexpr const char* kSignInAgainMessage = "Sign in again: your session is not valid";

class BearerGuard {
 public:
  BearerGuard(const TokenKeys& keys, TokenRules rules);

  /// The caller the request's token names, or the 401 answer to give instead.
  /// Safe to call from several threads at once.
  [[nodiscard]] std::variant<Caller, Response> admit(const Request& request) const;

 private:
  const TokenKeys& keys_;
  TokenRules rules_;
};

}  // namespace collections
