// The permission catalogue of the shell's command modules and plug-ins, and
// how a window's capability resolves against it into the set the authority checks.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {

/// Where the calling page comes from: the shell's own origin, or anywhere else.
enum class execution_context { local, remote };

/// Scope entries of a module (for the opener: objects like {"url": "https://*"}).
struct scope_entries {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
  friend bool operator==(const scope_entries&, const scope_entries&) = default;
};

/// One permission: commands it allows or denies, and scope entries it adds.
struct permission {
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  scope_entries scope;
};

/// The permissions and permission sets of one module ("core:window", "opener").
/// A set names permissions or sets of the same module ("allow-title") or of
/// another ("core:path:default").
struct permission_manifest {
  std::string module;
  std::map<std::string, permission, std::less<>> permissions;
  std::map<std::string, std::vector<std::string>, std::less<>> sets;
};

/// Every manifest, keyed by module identifier.
using permission_catalogue = std::map<std::string, permission_manifest, std::less<>>;

/// A manifest with "allow-<cmd>" and "deny-<cmd>" for each command ("_" written
/// as "-") and a "default" set of the allow permissions of `default_commands`.
permission_manifest make_command_manifest(std::string module,
                                          std::span<const std::string_view> commands,
                                          std::span<const std::string_view> default_commands);

/// The ten core modules of the shell ("core", "core:app" … "core:window").
permission_catalogue core_permission_manifests();

/// Number of permissions across the catalogue (sets not counted).
std::size_t permission_count(const permission_catalogue& catalogue);

/// "open_url" → "open-url".
std::string permission_command_name(std::string_view command);
/// The bridge key of a module command: ("core:window", "title") → "plugin:window|title",
/// ("opener", "open_url") → "plugin:opener|open_url".
std::string command_key(std::string_view module, std::string_view command);
/// The module name used in keys and scopes: "core:window" → "window", "opener" → "opener".
std::string_view module_name(std::string_view module_identifier);

/// A grant of permissions to windows/web views by glob pattern (no web view
/// patterns: every web view of a matching window).
struct capability {
  std::string identifier;
  execution_context context = execution_context::local;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<std::string>
      permissions;  ///< "core:default", "opener:default", "core:window:allow-title"
};

/// Who one allowed (or denied) command key is granted to.
struct grant {
  execution_context context = execution_context::local;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::string> scope_id;  ///< none: only the module's global scope applies
  friend bool operator==(const grant&, const grant&) = default;
};

/// What the authority checks against; fixed once the application is built.
struct resolved_permissions {
  std::map<std::string, std::vector<grant>, std::less<>> allowed;
  std::map<std::string, std::vector<grant>, std::less<>> denied;
  std::map<std::string, scope_entries, std::less<>> command_scopes;  ///< by command key
  std::map<std::string, scope_entries, std::less<>> global_scopes;   ///< by module name ("opener")
};

/// Resolves capabilities against the catalogue; one grant per capability and
/// command key. An unknown module, permission or set is an `invalid_argument` error.
result<resolved_permissions> resolve_capabilities(const permission_catalogue& catalogue,
                                                  std::span<const capability> capabilities);

}  // namespace shell
