#include "command_handler.hpp"

#include "shell/args.hpp"

namespace zuvo {

// The handler takes the call over, as the shell hands it on.
bool commandHandler(shell::Invocation call) {  // NOLINT(performance-unnecessary-value-param)
  if (call.command != "greet") return false;
  auto name = shell::args::get<std::string>(call.args, "greet", "name");
  if (!name) {
    call.respond.reject(name.error().message);
    return true;
  }
  call.respond.resolve("Hello, " + *name + "! You've been greeted from the native side.");
  return true;
}

}  // namespace zuvo
