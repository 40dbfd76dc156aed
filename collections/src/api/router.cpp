/*
 * Maps a raw request target to a route and its method list, and provides the method-list and
 * percent-decoding helpers used by the front door and the CORS checks. Exact paths are tried
 * first, then the two prefixes that take one decoded segment; any other valid path is unknown.
 */
#include "api/router.hpp"

#include <algorithm>

#include "http/field_list.hpp"

namespace collections {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The segment after prefix when path is prefix plus exactly one more segment.
std::optional<std::string_view> one_segment_after(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return std::nullopt;
  const auto rest = path.substr(prefix.size());
  // A further "/" means more than one segment, so "/api/invoices/INV-1/x" matches no pattern and
  // ends as an unknown path.
  if (rest.find('/') != rest.npos) return std::nullopt;
  return rest;
}

}  // namespace

bool method_listed(std::string_view methods, std::string_view method) {
  // Methods are case-sensitive: "get" is not GET.
  const auto members = list_members(methods);
  return !method.empty() && std::find(members.begin(), members.end(), method) != members.end();
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // An escape needs two characters after "%", so "%4" at the end of the text fails here.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "INV%2F7" decodes to "INV/7"; "+" is kept as it is.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

TargetMatch match_target(std::string_view target) {
  // A target that does not start with "/", such as "*" or an absolute URL, is not valid.
  if (!target.starts_with('/')) return {false, std::nullopt};
  const auto path = target.substr(0, target.find('?'));
  if (path == "/api/transactions") return {true, RouteMatch{Route::transactions, {}, "GET, POST"}};
  if (path == "/api/summary") return {true, RouteMatch{Route::summary, {}, "GET"}};

  struct Pattern {
    std::string_view prefix;
    Route route;
  };
  for (const auto& [prefix, route] : {Pattern{"/api/invoices/", Route::invoice},
                                      Pattern{"/api/transactions/", Route::transaction}}) {
    if (const auto segment = one_segment_after(path, prefix)) {
      auto decoded = percent_decode(*segment);
      // A broken escape makes the whole target invalid, so it is answered 400 rather than 404.
      if (!decoded) return {false, std::nullopt};
      return {true, RouteMatch{route, std::move(*decoded), "GET"}};
    }
  }
  return {true, std::nullopt};
}

}  // namespace collections
