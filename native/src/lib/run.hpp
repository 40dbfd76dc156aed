// Start-up: assembles the application on the shell and runs it.
#pragma once

#include <functional>

#include "opener/opener.hpp"
#include "shell/app_context.hpp"
#include "shell/invocation.hpp"

namespace zuvo {

/// Builds the application context, hands it to the shell and runs the event
/// loop on the calling (main) thread. Does not return: the process ends with
/// status 0 when the last window closes or Quit is chosen, and with status 101
/// after a start-up failure reported on standard error.
void run();

/// `run` with the context builder, command handler and opener options given:
/// the seam the window tests use to start the same assembly with a test page,
/// a recording launcher or a failing builder.
void run_with(const std::function<shell::AppContext()>& build_context,
              shell::CommandHandler handler, shell::opener::options opener = {});

}  // namespace zuvo
