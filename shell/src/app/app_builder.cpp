/*
 * Checks the app's configuration, then runs the platform's event loop until it ends, then ends the
 * process with the loop's status. The builder gathers plugins, a command handler and a menu
 * switch, and run, which can be called only on an rvalue, moves them into a runtime tied to the
 * platform backend. Windows are created inside the loop's startup callback. On success run never
 * returns.
 */
#include "shell/app_builder.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform.hpp"
#include "shell/menu.hpp"
#include "shell/modules.hpp"
#include "shell/runtime.hpp"

namespace shell {

app_builder::app_builder() = default;

// A null plugin is ignored. A plugin whose name matches an earlier one replaces it, and the
// newcomer goes to the end of the list.
app_builder& app_builder::add_plugin(std::unique_ptr<plugin> p) {
  if (!p) return *this;
  std::erase_if(plugins_, [&](const auto& known) { return known->name() == p->name(); });
  plugins_.push_back(std::move(p));
  return *this;
}

app_builder& app_builder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

app_builder& app_builder::enable_default_menu(bool on) {
  default_menu_ = on;
  return *this;
}

// The first window with an empty label rejects the whole run before any platform object exists. A
// returned error is the only way out besides the process exit.
shell::error app_builder::run(AppContext context) && {
  for (const WindowSettings& w : context.config.windows) {
    if (w.label.empty()) return {error_code::invalid_argument, "a window has an empty label"};
  }
  std::optional<menu_bar> menu;
  if (default_menu_) {
    menu = default_menu(about_metadata{context.package.name, context.package.version.to_string(),
                                       std::nullopt, std::nullopt});
  }
  int status = 0;
  {
    auto backend = make_platform();
    runtime rt(std::move(context), std::move(plugins_), std::move(handler_), *backend,
               modules::core());
    if (auto ready = backend->init(rt, std::move(menu)); !ready) return ready.error();
    status = backend->run([&rt] {
      if (auto made = rt.create_windows(); !made) {
        std::fprintf(stderr, "Failed to setup app: %s\n", made.error().message.c_str());
        std::fflush(stderr);
        // Window creation runs inside the loop and its failure cannot be returned, so the process
        // stops at once with code 101, without running exit handlers.
        std::_Exit(101);
      }
    });
    // The windows go before the platform, and the platform before the
    // process: what it made for this run (its runtime folder) goes with it.
  }
  std::fflush(stdout);
  // std::exit does not destroy run's automatic objects, so the runtime and backend live in the
  // inner block to be torn down first.
  std::exit(status);
}

}  // namespace shell
