#include "command_handler.hpp"

#include "shell/args.hpp"

namespace zuvo {

bool commandHandler(shell::Invocation call) {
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
