/*
 * Decides for each request whether it may pass. It reads the single Authorization field and checks
 * the bearer token against the current key set and rules at the present time. The result is either
 * a signed-in Caller or a 401 answer with a challenge.
 */
#include "sign_in/bearer_guard.hpp"

#include "http/error_body.hpp"
#include "sign_in/authorization_header.hpp"
#include "sign_in/bearer_token.hpp"

namespace collections {
namespace {

// Each refusal is built here, so the error body and the WWW-Authenticate header are always set
// together.
Response unauthorized(const char* message, const char* challenge) {
  auto response = error_response({401, message});
  response.set(http::field::www_authenticate, challenge);
  return response;
}

}  // namespace

BearerGuard::BearerGuard(const TokenKeys& keys, TokenRules rules)
    : keys_(keys), rules_(std::move(rules)) {}

std::variant<Caller, Response> BearerGuard::admit(const Request& request) const {
  // Two Authorization fields: which one counts is ambiguous, so neither does.
  if (request.count(http::field::authorization) > 1) {
    return unauthorized(kSignInAgainMessage, kInvalidTokenChallenge);
  }
  const auto field = request.find(http::field::authorization);
  const auto credentials = read_bearer_credentials(
      field == request.end() ? std::nullopt : std::optional(field->value()));
  // A missing field, another scheme and an empty Bearer all get the plain challenge, because no
  // token was presented.
  if (credentials.kind != BearerCredentials::Kind::token) {
    return unauthorized(kSignInMessage, kBearerChallenge);
  }
  // The key set is asked for on every call rather than kept by the guard.
  const auto check = check_bearer_token(credentials.token, *keys_.current(), rules_, now_seconds());
  if (!check.accepted()) return unauthorized(kSignInAgainMessage, kInvalidTokenChallenge);
  // The username is passed on as the check found it, so it may be absent while signed_in is still
  // true.
  return Caller{true, check.username};
}

}  // namespace collections
