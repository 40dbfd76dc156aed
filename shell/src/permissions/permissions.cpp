/*
 * Turns permission manifests into per-command allow and deny grant lists plus scope entries.
 * make_command_manifest builds a manifest holding an allow- and a deny- permission for each
 * command and a default set. resolve_capabilities follows each capability's permission references
 * through nested sets down to permissions. For every permission reached, it stores a copy of that
 * capability's grant under keys built by command_key. A set wins over a permission of the same
 * name, and the first bad reference ends resolution with an error.
 */
#include "shell/permissions.hpp"

#include <set>
#include <utility>

namespace shell {

// Converts a command to the spelling used in permission names, so open_url becomes open-url;
// command keys keep the original underscore spelling.
std::string permission_command_name(std::string_view command) {
  std::string name(command);
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

// Strips one leading core: prefix, so core:window becomes window; any other identifier passes
// through unchanged.
std::string_view module_name(std::string_view module_identifier) {
  constexpr std::string_view core_prefix = "core:";
  if (module_identifier.starts_with(core_prefix))
    module_identifier.remove_prefix(core_prefix.size());
  return module_identifier;
}

// For module core:window and command open_url the key is plugin:window|open_url; the allowed,
// denied and command-scope maps all use this form.
std::string command_key(std::string_view module, std::string_view command) {
  std::string key = "plugin:";
  key.append(module_name(module)).append("|").append(command);
  return key;
}

permission_manifest make_command_manifest(std::string module,
                                          std::span<const std::string_view> commands,
                                          std::span<const std::string_view> default_commands) {
  permission_manifest manifest;
  manifest.module = std::move(module);
  for (std::string_view command : commands) {
    const std::string name = permission_command_name(command);
    manifest.permissions["allow-" + name].allow_commands.emplace_back(command);
    manifest.permissions["deny-" + name].deny_commands.emplace_back(command);
  }
  // The default set is created even when default_commands is empty, and its entries name only
  // allow- permissions.
  auto& defaults = manifest.sets["default"];
  for (std::string_view command : default_commands)
    defaults.push_back("allow-" + permission_command_name(command));
  return manifest;
}

std::size_t permission_count(const permission_catalogue& catalogue) {
  std::size_t count = 0;
  for (const auto& [id, manifest] : catalogue) count += manifest.permissions.size();
  return count;
}

namespace {

// Sets may name sets; this bounds a reference cycle in a hand-written manifest.
constexpr int max_set_depth = 8;

class resolver {
 public:
  resolver(const permission_catalogue& catalogue, resolved_permissions& out)
      : catalogue_(catalogue), out_(out) {}

  result<void> add(const capability& cap) {
    // seen_ is reset for each capability, so a permission reached twice inside one capability adds
    // its grant once, while two capabilities reaching it each add their own grant.
    seen_.clear();
    grant_ = grant{cap.context, cap.windows, cap.webviews, std::nullopt};
    for (const auto& reference : cap.permissions) {
      auto [module, name] = split(reference);
      // At the top level a reference must carry a module; inside a set, an entry without one falls
      // back to the set's own module.
      if (module.empty()) return invalid("permission `" + reference + "` names no module");
      if (auto added = expand(module, name, 0); !added) return added;
    }
    return {};
  }

 private:
  static std::pair<std::string_view, std::string_view> split(std::string_view reference) {
    // The last colon splits, so core:window:allow-x gives module core:window and name allow-x;
    // with no colon the module is empty.
    const auto colon = reference.rfind(':');
    if (colon == std::string_view::npos) return {{}, reference};
    return {reference.substr(0, colon), reference.substr(colon + 1)};
  }

  static error invalid(std::string message) {
    return error{error_code::invalid_argument, std::move(message)};
  }

  result<void> expand(std::string_view module, std::string_view name, int depth) {
    // Top-level references start at depth 0, so a chain of sets fails at depth 9 instead of
    // recursing forever on a cycle.
    if (depth > max_set_depth)
      return invalid("permission sets nest too deeply at `" + std::string(name) + "`");
    auto manifest = catalogue_.find(module);
    if (manifest == catalogue_.end())
      return invalid("unknown permission module `" + std::string(module) + "`");
    // Sets are looked up before permissions, so a set and a permission sharing a name always
    // resolve as the set.
    if (auto set = manifest->second.sets.find(name); set != manifest->second.sets.end()) {
      for (const auto& entry : set->second) {
        auto [other_module, other_name] = split(entry);
        if (auto added =
                expand(other_module.empty() ? module : other_module, other_name, depth + 1);
            !added)
          return added;
      }
      return {};
    }
    auto permission = manifest->second.permissions.find(name);
    if (permission == manifest->second.permissions.end())
      return invalid("unknown permission `" + std::string(module) + ":" + std::string(name) + "`");
    // seen_ is keyed by the module as it was referenced, but the stored keys use the manifest's
    // own module field.
    if (seen_.emplace(module, name).second) apply(manifest->second.module, permission->second);
    return {};
  }

  void apply(std::string_view module, const permission& perm) {
    for (const auto& command : perm.allow_commands)
      out_.allowed[command_key(module, command)].push_back(grant_);
    for (const auto& command : perm.deny_commands)
      out_.denied[command_key(module, command)].push_back(grant_);
    if (perm.scope.allow.empty() && perm.scope.deny.empty()) return;
    // A scope that comes with commands narrows those commands; one without applies module-wide.
    auto append = [&](scope_entries& into) {
      into.allow.insert(into.allow.end(), perm.scope.allow.begin(), perm.scope.allow.end());
      into.deny.insert(into.deny.end(), perm.scope.deny.begin(), perm.scope.deny.end());
    };
    // Scope entries are appended without removing duplicates, and deny_commands never receive
    // scope entries.
    if (perm.allow_commands.empty()) {
      append(out_.global_scopes[std::string(module_name(module))]);
    } else {
      for (const auto& command : perm.allow_commands)
        append(out_.command_scopes[command_key(module, command)]);
    }
  }

  const permission_catalogue& catalogue_;
  resolved_permissions& out_;
  grant grant_;
  std::set<std::pair<std::string, std::string>, std::less<>> seen_;
};

}  // namespace

result<resolved_permissions> resolve_capabilities(const permission_catalogue& catalogue,
                                                  std::span<const capability> capabilities) {
  resolved_permissions out;
  resolver r(catalogue, out);
  for (const auto& cap : capabilities) {
    // The first failing capability stops resolution and returns its error; grants added by earlier
    // capabilities are dropped together with out.
    if (auto added = r.add(cap); !added) return added.error();
  }
  return out;
}

}  // namespace shell
