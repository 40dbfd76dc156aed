// What the platform-neutral core needs of a backend. Each backend folder
// (gtk/ now, cocoa/ later) implements this once, plus `dispatch` and
// `on_ui_thread` of ui_thread.hpp; CMake picks the folder, so no code here
// needs an #ifdef.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_config.hpp"
#include "shell/icon.hpp"
#include "shell/menu.hpp"
#include "shell/result.hpp"
#include "shell/window.hpp"

namespace shell {

class runtime;

/// The toolkit behind the shell. Main thread only.
class platform {
 public:
  virtual ~platform() = default;

  /// Prepares the toolkit for `rt`: registers the shell's scheme (secure and
  /// CORS-enabled) and the bridge, and keeps `menu` (when given) to install
  /// once the loop starts. An error when the toolkit cannot start (no display).
  virtual result<void> init(runtime& rt, std::optional<menu_bar> menu) = 0;
  /// Runs the event loop on the calling thread; `on_ready` runs once it is
  /// ready. Returns the exit status once the loop has ended.
  virtual int run(std::function<void()> on_ready) = 0;
  /// Ends the loop; `run` then returns `status`.
  virtual void quit(int status) = 0;
  /// Creates a window with its web view and starts loading `settings.url`
  /// from the shell's own origin.
  virtual result<std::unique_ptr<window>> create_window(const WindowSettings& settings,
                                                        const std::optional<Icon>& icon) = 0;
  /// A well-known user folder as the platform reports it.
  [[nodiscard]] virtual std::optional<std::string> user_directory(std::string_view kind) const = 0;
};

/// The page side of the bridge: `bridge_script` runs in the page's own world
/// of every frame, before the page's scripts; `bridge_relay_script` runs in
/// the isolated world `bridge_world` of every frame, the only world where the
/// native message handler `bridge_handler` is registered. The relay posts
/// "origin\nmessage", the origin being that of the sending document.
std::string_view bridge_script();
std::string_view bridge_relay_script();
inline constexpr std::string_view bridge_world = "zuvo-bridge";
inline constexpr std::string_view bridge_handler = "__zuvo_ipc__";

/// The backend chosen at build time.
std::unique_ptr<platform> make_platform();

}  // namespace shell
