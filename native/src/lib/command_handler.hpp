// The application's own native commands.
#pragma once

#include "shell/invocation.hpp"

namespace zuvo {

/// Handles the application's one command, `greet`, and answers it; returns
/// false, answering nothing, for any other name (the shell then answers
/// "Command {name} not found"). Stateless; any thread.
bool commandHandler(shell::Invocation call);

}  // namespace zuvo
