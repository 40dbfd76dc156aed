// Building the application context on a thread of its own.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "shell/app_context.hpp"

namespace zuvo {

/// The thread could not be started: the system's reason.
struct thread_start_failed {
  std::string reason;
};
/// The builder threw: what it said.
struct context_panicked {
  std::string what;
};

using context_outcome = std::variant<shell::AppContext, thread_start_failed, context_panicked>;

/// Stack of the context thread: exactly 8 MiB rather than the platform's
/// default, so deep recursion in generated code behaves the same everywhere.
inline constexpr std::size_t context_stack_size = std::size_t{8} << 20;
/// The thread's name as tools like ps and gdb show it (at most 15 bytes on Linux).
inline constexpr const char* context_thread_name = "gen-app-context";

/// Runs `build` on one new thread with an 8 MiB stack, named after its job,
/// waits for it and returns what it produced. The caller's thread only waits.
context_outcome build_context_on_thread(const std::function<shell::AppContext()>& build);

}  // namespace zuvo
