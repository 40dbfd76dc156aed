// The check made before any module command runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/permissions.hpp"
#include "shell/result.hpp"

namespace shell {

/// The bridge's own command for fetching a response channel's data; always let through.
inline constexpr std::string_view fetch_channel_command = "plugin:__shell|fetch_channel_data";

/// "Command {command} not allowed by ACL".
std::string not_allowed_text(std::string_view command);

/// Who is calling: window and web view labels, and whether the page's real
/// address lies under the shell's own origin (never what the page claims).
struct caller {
  std::string_view window;
  std::string_view webview;
  bool local = false;
};

/// Holds the catalogue and the resolved set; shared by every call. Both are
/// fixed at construction and only read afterwards, so any thread may ask.
class permission_authority {
 public:
  permission_authority(permission_catalogue catalogue, resolved_permissions resolved);

  /// The grants that let `caller` run `command` (a key such as
  /// "plugin:window|title"), or a `not_allowed` error "Command … not allowed by ACL".
  /// A denial of the key refuses; the fetch-channel command always passes (no grants).
  [[nodiscard]] result<std::vector<grant>> check(std::string_view command,
                                                 const caller& from) const;
  /// The global scope of a module ("opener"), if any entries were granted.
  [[nodiscard]] std::optional<scope_entries> global_scope(std::string_view module) const;
  /// The scope granted to one command key, if any.
  [[nodiscard]] std::optional<scope_entries> command_scope(std::string_view command) const;

  [[nodiscard]] const permission_catalogue& catalogue() const noexcept { return catalogue_; }
  [[nodiscard]] const resolved_permissions& resolved() const noexcept { return resolved_; }

 private:
  permission_catalogue catalogue_;
  resolved_permissions resolved_;
};

}  // namespace shell
