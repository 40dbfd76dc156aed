#pragma once
// Cross-origin access: only the origins on the allow list given at start-up
// may call the service from a browser, each answered with its own origin
// (never "*"), and a preflight may ask for nothing beyond the request headers
// the desk sends: Authorization (its bearer token), Content-Type, and
// Idempotency-Key with a payment.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace collections {

/// The web document's own origin: the desk window's custom scheme.
inline constexpr std::string_view kDeskOrigin = "zuvo://localhost";

/// The request headers a preflight may ask for, as Access-Control-Allow-Headers names them.
inline constexpr const char* kAllowedRequestHeaders =
    "Authorization, Content-Type, Idempotency-Key";

class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> allowed_origins);

  [[nodiscard]] bool allows(std::string_view origin) const;

  /// Why a preflight is refused, or nullopt when it may go ahead. methods is
  /// the path's comma-separated method list.
  [[nodiscard]] std::optional<std::string> refuse_preflight(std::string_view requested_method,
                                                            std::string_view requested_headers,
                                                            std::string_view methods) const;

  [[nodiscard]] const std::vector<std::string>& origins() const { return origins_; }

 private:
  std::vector<std::string> origins_;
};

/// An origin as a browser sends it: scheme "://" host, and ":" port when
/// there is one; no path, no "*" and no "null". Returns the error text, or
/// nullopt when the text is such an origin.
std::optional<std::string> check_origin_syntax(std::string_view origin);

}  // namespace collections
