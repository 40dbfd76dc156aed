/*
 * Dispatches calls to the core modules. table_of picks a module's command table by name, and run
 * calls the entry whose name matches the command, or else rejects the call with an
 * unsupported-command message. core() hands is_core_module and run to its caller as a pair.
 * implemented_commands reports each module's command names, read from those same tables.
 */
#include "shell/modules.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "module_table.hpp"
#include "shell/permissions.hpp"

namespace shell::modules {
namespace {

std::span<const module_command> table_of(std::string_view module) {
  if (module == "app") return app_commands();
  if (module == "event") return event_commands();
  if (module == "path") return path_commands();
  if (module == "webview") return webview_commands();
  if (module == "window") return window_commands();
  // An empty table makes run reject every command of such a module as unsupported.
  return {};  // image, menu, resources, tray: nothing on this platform
}

}  // namespace

bool is_core_module(std::string_view module) {
  // A module is core when its name appears in core_module_names, whether or not it has a table
  // here.
  return std::ranges::find(core_module_names, module) != std::end(core_module_names);
}

std::string unsupported_text(std::string_view key) {
  return "Command " + std::string(key) + " is not supported on this platform";
}

void run(runtime& rt, std::string_view module, std::string_view command, Invocation& call) {
  for (const module_command& entry : table_of(module)) {
    if (entry.name == command) {
      entry.run(rt, call);
      return;
    }
  }
  // The rejection names the full key, built from the module with a "core:" prefix and the command.
  call.respond.reject(unsupported_text(command_key("core:" + std::string(module), command)));
}

core_modules core() { return {is_core_module, run}; }

std::span<const std::string_view> implemented_commands(std::string_view module) {
  // Built once from the tables, so the list can never drift from what runs.
  static const auto names = [] {
    std::map<std::string_view, std::vector<std::string_view>> by_module;
    for (std::string_view m : core_module_names) {
      for (const module_command& entry : table_of(m)) by_module[m].push_back(entry.name);
    }
    return by_module;
  }();
  const auto found = names.find(module);
  // A module with an empty table never got an entry, because by_module gains a key only on
  // push_back, so it also answers an empty list.
  if (found == names.end()) return {};
  return found->second;
}

}  // namespace shell::modules
