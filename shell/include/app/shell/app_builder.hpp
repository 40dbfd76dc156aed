// Assembling and running an application on the shell.
//
//   shell::app_builder builder;
//   builder.add_plugin(opener::make_plugin());
//   builder.command_handler(&commandHandler);
//   auto failed = std::move(builder).run(make_context());  // returns only on failure
#pragma once

#include <memory>

#include "shell/app_context.hpp"
#include "shell/invocation.hpp"
#include "shell/plugin.hpp"
#include "shell/result.hpp"

namespace shell {

/// Collects plug-ins and the command handler, then builds and runs the
/// application from an `AppContext`. Main thread only.
class app_builder {
 public:
  app_builder();  ///< default settings, the default application menu enabled

  /// Registers a plug-in; a second one with the same name replaces the first.
  app_builder& add_plugin(std::unique_ptr<plugin> p);
  /// Replaces the default handler, which declines every command.
  app_builder& command_handler(CommandHandler handler);
  /// Turns the default application menu off (it is on unless this is called).
  app_builder& enable_default_menu(bool on);

  /// Installs the menu, starts the event loop on the calling (main) thread,
  /// creates the configured windows once the loop is ready and runs until the
  /// last window closes or Quit is chosen; the process then exits with status 0.
  /// Returns only when the application could not be built. If a configured window
  /// cannot be created once the loop runs, writes "Failed to setup app: {error}"
  /// to standard error and ends the process with status 101, like every other
  /// start-up failure.
  shell::error run(AppContext context) &&;

 private:
  std::vector<std::unique_ptr<plugin>> plugins_;
  CommandHandler handler_;
  bool default_menu_ = true;
};

}  // namespace shell
