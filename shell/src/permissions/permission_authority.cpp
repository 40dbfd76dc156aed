/*
 * Decides whether a caller may run a command by matching it against grants that have already been
 * sorted into allowed and denied lists per command key. It also hands out the scope entries stored
 * per module and per command. A caller matches a grant when three things hold: its local or remote
 * context equals the grant's, its window fits one of the grant's window globs, and its webview
 * fits one of the grant's webview globs or the grant lists none.
 */
#include "shell/permission_authority.hpp"

#include <algorithm>

#include "shell/url_glob.hpp"

namespace shell {
namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& pattern : patterns) {
    if (glob_match(pattern, label)) return true;
  }
  return false;
}

bool grant_matches(const grant& g, const caller& from) {
  // A grant with no window patterns never matches, because any_matches over an empty list returns
  // false.
  const auto context = from.local ? execution_context::local : execution_context::remote;
  return g.context == context && any_matches(g.windows, from.window) &&
         (g.webviews.empty() || any_matches(g.webviews, from.webview));
}

std::vector<grant> matching(const std::vector<grant>& grants, const caller& from) {
  std::vector<grant> selected;
  for (const auto& g : grants) {
    if (grant_matches(g, from)) selected.push_back(g);
  }
  return selected;
}

template <typename Map>
const typename Map::mapped_type* lookup(const Map& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::string not_allowed_text(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not allowed by ACL");
  return text;
}

permission_authority::permission_authority(permission_catalogue catalogue,
                                           resolved_permissions resolved)
    : catalogue_(std::move(catalogue)), resolved_(std::move(resolved)) {}

result<std::vector<grant>> permission_authority::check(std::string_view command,
                                                       const caller& from) const {
  // The channel-fetch command is answered with an empty grant list before any denial or allowance
  // is looked at.
  if (command == fetch_channel_command) return std::vector<grant>{};
  // Denials are checked first, so one matching deny grant refuses the command even when allow
  // grants match too.
  if (const auto* denials = lookup(resolved_.denied, command);
      denials != nullptr &&
      std::ranges::any_of(*denials, [&](const grant& g) { return grant_matches(g, from); }))
    return error{error_code::not_allowed, not_allowed_text(command)};
  std::vector<grant> selected;
  // Every matching allow grant is returned, not just the first. A command with no entry and a
  // command whose grants all miss both produce the same not_allowed error.
  if (const auto* grants = lookup(resolved_.allowed, command)) selected = matching(*grants, from);
  if (selected.empty()) return error{error_code::not_allowed, not_allowed_text(command)};
  return selected;
}

std::optional<scope_entries> permission_authority::global_scope(std::string_view module) const {
  if (const auto* scope = lookup(resolved_.global_scopes, module)) return *scope;
  return std::nullopt;
}

std::optional<scope_entries> permission_authority::command_scope(std::string_view command) const {
  if (const auto* scope = lookup(resolved_.command_scopes, command)) return *scope;
  return std::nullopt;
}

}  // namespace shell
