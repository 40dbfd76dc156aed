#pragma once
// Reads the Authorization field of a request for a bearer token (RFC 6750
// section 2.1). The scheme name is case-insensitive; the token is returned as
// sent, and judged by check_bearer_token.

#include <optional>
#include <string_view>

namespace collections {

struct BearerCredentials {
  enum class Kind {
    none,          // no Authorization field, or another scheme (Basic, ...)
    empty_bearer,  // "Bearer" with no token after it
    token,         // "Bearer <something>": a token was presented
  };
  Kind kind = Kind::none;
  std::string_view token;  // for Kind::token, without surrounding blanks
};

/// field: the Authorization value, nullopt when the request has none.
BearerCredentials read_bearer_credentials(std::optional<std::string_view> field);

}  // namespace collections
