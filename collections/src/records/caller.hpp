#pragma once
// Who made a request, as far as the service can tell from its bearer token.

#include <optional>
#include <string>

namespace collections {

struct Caller {
  /// False when the service checks no tokens: then any agent name may be
  /// recorded, as before sign-in existed.
  bool signed_in = false;
  /// The token's preferred_username, when it names the agent as text.
  std::optional<std::string> username;
};

}  // namespace collections
