/*
 * Offers small URI helpers and a header lookup used when answering custom-scheme requests. Nothing
 * here decodes percent escapes.
 */
#include "shell/scheme.hpp"

#include <algorithm>

namespace shell {
namespace {

bool iequals_ascii(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// Names are compared without regard to ASCII case, and the first match wins. An absent header
// gives an empty view, the same as an empty value.
std::string_view response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals_ascii(key, name)) return value;
  }
  return {};
}

std::string_view uri_path(std::string_view uri) {
  std::string_view rest = uri;
  if (auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
    const auto authority_end = rest.find_first_of("/?#");
    rest.remove_prefix(authority_end == std::string_view::npos ? rest.size() : authority_end);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  return rest.empty() ? std::string_view("/") : rest;
}

bool is_under_origin(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  if (uri.size() == origin.size()) return true;
  const char next = uri[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace shell
