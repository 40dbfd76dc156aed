/*
 * Holds the origin allow list and judges preflights against a path's method list and the fixed
 * header list. It also checks that an origin text has the form a browser sends.
 */
#include "api/cors.hpp"

#include <algorithm>
#include <cctype>

#include "api/router.hpp"
#include "http/field_list.hpp"

namespace collections {

CorsPolicy::CorsPolicy(std::vector<std::string> allowed_origins)
    : origins_(std::move(allowed_origins)) {}

bool CorsPolicy::allows(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::optional<std::string> CorsPolicy::refuse_preflight(std::string_view requested_method,
                                                        std::string_view requested_headers,
                                                        std::string_view methods) const {
  // The method is checked before the headers, so a preflight that is wrong in both is told about
  // the method.
  if (!method_listed(methods, requested_method)) {
    return "This path does not accept " + std::string(requested_method) + " requests";
  }
  for (const auto name : list_members(requested_headers)) {
    // Empty names are skipped rather than refused.
    if (!name.empty() && !list_has(kAllowedRequestHeaders, name)) {
      return "The request header " + std::string(name) + " is not allowed";
    }
  }
  return std::nullopt;
}

std::optional<std::string> check_origin_syntax(std::string_view origin) {
  const auto separator = origin.find("://");
  const auto bad = [&] {
    return "\"" + std::string(origin) + "\" is not an origin such as zuvo://localhost or " +
           "https://desk.example.com:8443";
  };
  // Text with no "://", such as "null", or "://host" with no scheme, is refused here.
  if (separator == origin.npos || separator == 0) return bad();
  const auto scheme = origin.substr(0, separator);
  const auto host = origin.substr(separator + 3);
  const auto scheme_ok = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
  const auto host_ok = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':' ||
           c == '[' || c == ']';
  });
  if (!scheme_ok || !host_ok) return bad();
  return std::nullopt;
}

}  // namespace collections
