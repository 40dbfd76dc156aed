// Platform-neutral request and response of the shell's own URL scheme. A
// backend turns its engine's request into `request` and `response` back into
// the engine's answer; everything in between is pure and testable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

/// The scheme, host and origin under which the window's own pages are served.
inline constexpr std::string_view scheme_name = "zuvo";
inline constexpr std::string_view scheme_host = "localhost";
inline constexpr std::string_view app_origin = "zuvo://localhost";

/// One request to the shell's scheme.
struct request {
  std::string uri;             ///< the full address, e.g. "zuvo://localhost/assets/a.js?v=1"
  std::string path;            ///< the path part only, still percent-encoded: "/assets/a.js"
  std::string method = "GET";  ///< as sent
};

/// The answer to a scheme request.
struct response {
  int status = 200;
  std::string mime_type;
  std::vector<std::pair<std::string, std::string>> headers;  ///< in order, including Content-Type
  std::vector<std::uint8_t> body;

  /// The value of header `name` (ASCII case-insensitive), or empty.
  [[nodiscard]] std::string_view header(std::string_view name) const;
};

/// The path part of an absolute URI: what follows scheme://authority up to "?"
/// or "#"; "/" when empty. Stays percent-encoded.
std::string_view uri_path(std::string_view uri);

/// Whether `uri` lies under `origin` ("zuvo://localhost" matches
/// "zuvo://localhost/x" and "zuvo://localhost" but not "zuvo://localhost.evil/").
bool is_under_origin(std::string_view uri, std::string_view origin = app_origin);

}  // namespace shell
