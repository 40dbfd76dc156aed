/*
 * Splits comma-separated field values into members with their blanks trimmed, and tests membership
 * ignoring ASCII letter case.
 */
#include "http/field_list.hpp"

#include <algorithm>
#include <boost/beast/core/string.hpp>

namespace collections {

std::vector<std::string_view> list_members(std::string_view list) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<std::string_view> members;
  // Using <= lets a trailing comma or an empty list yield a final empty member: "a, b," gives "a",
  // "b", "", and "" gives one "". When no comma is left, find() returns npos, which is clamped to
  // the size.
  for (std::size_t start = 0; start <= list.size();) {
    const auto end = std::min(list.find(',', start), list.size());
    auto member = list.substr(start, end - start);
    while (!member.empty() && is_blank(member.front())) member.remove_prefix(1);
    while (!member.empty() && is_blank(member.back())) member.remove_suffix(1);
    members.push_back(member);
    start = end + 1;
  }
  return members;
}

bool list_has(std::string_view list, std::string_view name) {
  const auto members = list_members(list);
  return std::any_of(members.begin(), members.end(), [name](std::string_view member) {
    return boost::beast::iequals(member, name);
  });
}

}  // namespace collections
