/*
 * Assembles the shell application with the opener plugin and the given command handler, builds the
 * context on its own thread, and runs it. Each failure is reported through fatal, which exits with
 * status 101.
 */
#include "run.hpp"

#include <cstdio>
#include <cstdlib>

#include "context_thread.hpp"
#include "shell/app_builder.hpp"

namespace zuvo {
namespace {

[[noreturn]] void fatal(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::exit(101);
}

}  // namespace

void run_with(const std::function<shell::AppContext()>& build_context,
              shell::CommandHandler handler, shell::opener::options opener) {
  shell::app_builder builder;
  builder.add_plugin(shell::opener::make_plugin(std::move(opener)));
  builder.command_handler(std::move(handler));

  // The plugin and handler are set before the context exists, so a failed build simply discards
  // the builder.
  context_outcome outcome = build_context_on_thread(build_context);
  if (const auto* failed = std::get_if<thread_start_failed>(&outcome)) {
    fatal("unable to create thread with 8MiB stack: " + failed->reason);
  }
  if (std::holds_alternative<context_panicked>(outcome)) {
    fatal("the generated application context panicked during creation");
  }
  // When builder.run returns, it hands back an error, so this path always ends in fatal.
  const shell::error failed =
      std::move(builder).run(std::move(std::get<shell::AppContext>(outcome)));
  fatal("error while running application: " + failed.message);
}

}  // namespace zuvo
