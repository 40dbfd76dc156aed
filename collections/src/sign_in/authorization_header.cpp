/*
 * Splits an Authorization value into a scheme and a token, trimming spaces and tabs. The result is
 * one of three cases: no bearer, an empty bearer or a presented token.
 */
#include "sign_in/authorization_header.hpp"

#include <boost/beast/core/string.hpp>

namespace collections {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

BearerCredentials read_bearer_credentials(std::optional<std::string_view> field) {
  if (!field) return {};
  const auto value = trim_blanks(*field);
  const auto blank = value.find_first_of(kBlanks);
  const auto scheme = value.substr(0, blank);
  // The whole first word must match, so "Bearerabc" is another scheme and counts as none.
  if (!boost::beast::iequals(scheme, "Bearer")) return {};
  // With no blank after the scheme ("Bearer" alone) the token is empty; otherwise the rest is
  // trimmed, so "Bearer  abc " gives abc.
  const auto token = blank == value.npos ? std::string_view() : trim_blanks(value.substr(blank));
  if (token.empty()) return {BearerCredentials::Kind::empty_bearer, {}};
  return {BearerCredentials::Kind::token, token};
}

}  // namespace collections
