// How each core module lists the commands it implements.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>

#include "shell/invocation.hpp"
#include "shell/result.hpp"

namespace shell {
class runtime;
}

namespace shell::modules {

using command_fn = void (*)(runtime& rt, Invocation& call);

struct module_command {
  std::string_view name;
  command_fn run;
};

std::span<const module_command> app_commands();
std::span<const module_command> event_commands();
std::span<const module_command> path_commands();
std::span<const module_command> webview_commands();
std::span<const module_command> window_commands();

/// The command part of the call's key: "plugin:window|title" → "title".
inline std::string_view command_name(const Invocation& call) {
  const std::string_view key = call.command;
  return key.substr(key.find('|') + 1);
}

/// Answers `call` with the result, or with the error's message.
template <typename T>
void answer(const Invocation& call, const result<T>& outcome) {
  if (outcome.ok()) {
    if constexpr (std::is_constructible_v<nlohmann::json, const T&>) {
      call.respond.resolve(nlohmann::json(outcome.value()));
    } else {
      call.respond.resolve(nullptr);
    }
  } else {
    call.respond.reject(outcome.error().message);
  }
}

}  // namespace shell::modules
