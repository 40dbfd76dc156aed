#pragma once
// Which operation a request path names. Matching happens on the raw path, so
// an encoded "/" (%2F) inside a lookup text stays inside its one segment.

#include <optional>
#include <string>
#include <string_view>

namespace collections {

enum class Route { invoice, transactions, transaction, summary };

struct RouteMatch {
  Route route;
  std::string argument;  // the decoded last segment for invoice and transaction
  const char* methods;   // the methods the path answers, for Allow headers
};

/// True when method is one of the comma-separated methods (blanks around
/// the commas ignored; case matters, as in HTTP).
bool method_listed(std::string_view methods, std::string_view method);

/// The route for a request target (query string ignored), nullopt for an
/// unknown path. A target that is not a path, or whose percent-encoding is
/// broken, gives an empty optional in `valid`.
struct TargetMatch {
  bool valid = true;
  std::optional<RouteMatch> match;
};
TargetMatch match_target(std::string_view target);

/// Decodes %XX escapes; nullopt for a broken escape.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace collections
