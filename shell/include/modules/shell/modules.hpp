// The shell's core command modules ("app", "event", "window", …), reached by
// pages as "plugin:<module>|<command>" once the permission check let them through.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/invocation.hpp"
#include "shell/runtime.hpp"

namespace shell::modules {

/// The core modules, by the name used in command keys.
inline constexpr std::string_view core_module_names[] = {
    "app", "event", "image", "menu", "path", "resources", "tray", "webview", "window"};

/// Whether `module` names a core module.
bool is_core_module(std::string_view module);

/// "Command {key} is not supported on this platform": the answer of a granted
/// command that this backend has no meaning or implementation for.
std::string unsupported_text(std::string_view key);

/// Runs a granted command of a core module. Answers the call exactly once: the
/// command's result, its argument error, or the unsupported text. UI thread.
void run(runtime& rt, std::string_view module, std::string_view command, Invocation& call);

/// The modules as the runtime is handed them.
core_modules core();

/// The commands of `module` that this shell answers for real.
std::span<const std::string_view> implemented_commands(std::string_view module);

}  // namespace shell::modules
