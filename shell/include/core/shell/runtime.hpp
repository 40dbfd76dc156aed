// The running application: its context, permission authority, plug-ins and
// windows, as the command modules and plug-ins reach them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/invocation.hpp"
#include "shell/log.hpp"
#include "shell/permission_authority.hpp"
#include "shell/plugin.hpp"
#include "shell/scheme.hpp"
#include "shell/window.hpp"

namespace shell {

class platform;

/// One page listener registered through the event module.
struct event_listener {
  std::string event;
  std::string window;         ///< the label of the window whose page listens
  std::uint64_t handler = 0;  ///< the page's own callback number
  std::uint64_t id = 0;       ///< given by the shell, used to unlisten
};

/// The shell's own command modules ("plugin:window|title", …). They are built
/// on the runtime, so the runtime does not know them: whoever makes it hands
/// them in (`shell::modules::core()`).
struct core_modules {
  /// Whether `module` names one of them.
  bool (*has)(std::string_view module) = nullptr;
  /// Runs a granted command of `module`, answering the call exactly once.
  void (*run)(runtime& rt, std::string_view module, std::string_view command,
              Invocation& call) = nullptr;
};

/// Owns what one application runs on. Created by the application builder;
/// every method runs on the UI thread unless it says otherwise.
class runtime {
 public:
  runtime(AppContext context, std::vector<std::unique_ptr<plugin>> plugins, CommandHandler handler,
          platform& backend, core_modules modules = {}, logger& log = default_logger());
  ~runtime();
  runtime(const runtime&) = delete;
  runtime& operator=(const runtime&) = delete;

  [[nodiscard]] const AppContext& context() const noexcept { return context_; }
  [[nodiscard]] const permission_authority& authority() const noexcept { return authority_; }
  [[nodiscard]] logger& log() const noexcept { return log_; }

  /// Creates every window whose settings say `create`; the first failure stops.
  result<void> create_windows();
  [[nodiscard]] window* find_window(std::string_view label) const;
  [[nodiscard]] std::vector<window*> windows() const;
  /// Called by the backend once a window is gone; the last one ends the loop with status 0.
  void window_closed(std::string_view label);
  /// Ends the event loop; the process then exits with `status`.
  void exit(int status);

  /// Answers a request to the shell's own scheme from the embedded files; a
  /// host other than the shell's own is not found. Any thread.
  [[nodiscard]] response serve(const request& req) const;
  /// Takes one raw bridge message from a document in `from`'s web view and
  /// answers it through `answer`, exactly once, whatever the text holds.
  /// `origin` is the serialized origin of the document that sent it, as the
  /// engine knows it (never taken from the message itself): it alone decides
  /// whether the call comes from a local page.
  void receive(window& from, std::string_view origin, std::string_view message,
               responder::sink answer);
  /// Routes a decoded call (checks, then module, plug-in or command handler).
  void route(Invocation call);
  /// Every plug-in's page scripts, for the top frame of each page (the bridge's
  /// own scripts come from the backend).
  [[nodiscard]] std::vector<std::string> page_scripts() const;

  /// Page event listeners (event module).
  std::uint64_t listen(std::string event, std::string window, std::uint64_t handler);
  bool unlisten(std::string_view event, std::uint64_t id);
  /// Delivers `payload` to every listener of `event` (only those in window
  /// `target` when given); returns how many were reached.
  std::size_t emit(std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target = std::nullopt);

  /// A well-known user folder ("home", "desktop", "document", "download",
  /// "picture", "video", "audio", "cache", "config", "data", "temp"), as the platform reports it.
  [[nodiscard]] std::optional<std::string> user_directory(std::string_view kind) const;

 private:
  AppContext context_;
  permission_authority authority_;
  std::vector<std::unique_ptr<plugin>> plugins_;
  CommandHandler handler_;
  platform& backend_;
  core_modules modules_;
  logger& log_;
  std::map<std::string, std::unique_ptr<window>, std::less<>> windows_;
  std::vector<event_listener> listeners_;
  std::uint64_t next_listener_id_ = 1;
};

}  // namespace shell
