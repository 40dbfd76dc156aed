#pragma once
// Checks one bearer token: a JWS in compact form, signed RS256 or ES256 by a
// key of the configured set, whose claims satisfy the configured rules. The
// JOSE library parses the token and verifies its signature; the algorithm,
// key id, key type and claims are checked here on top.

#include <optional>
#include <string>
#include <string_view>

#include "sign_in/token_contents.hpp"
#include "sign_in/token_keys.hpp"

namespace collections {

/// Longest token accepted, in bytes; a longer one is refused unread.
inline constexpr std::size_t kMaxTokenBytes = std::size_t{8} * 1024;

struct TokenCheck {
  std::optional<std::string> username;  // preferred_username when it is text
  /// Why the token is refused, for tests and the service's own eyes: it is
  /// never sent to the client nor logged. Empty when the token is accepted.
  std::string refusal;

  [[nodiscard]] bool accepted() const { return refusal.empty(); }
};

/// now: seconds since 1970. Safe to call from several threads at once.
TokenCheck check_bearer_token(std::string_view token, const KeySet& keys, const TokenRules& rules,
                              double now);

/// Seconds since 1970, as the token claims count them.
double now_seconds();

}  // namespace collections
