// A window of the shell with its one web view, as the platform-neutral core sees it.
//
// Public methods check their arguments here, then call the backend's `*_impl`
// hook; each backend folder derives one class from this. Every method runs on
// the UI thread (see ui_thread.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/result.hpp"

namespace shell {

/// A size in physical pixels (logical size × scale factor).
struct physical_size {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

/// A position in physical pixels, relative to the desktop's top-left corner.
struct physical_position {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

/// One display as the platform reports it.
struct monitor_info {
  std::string name;
  physical_size size;
  physical_position position;
  double scale_factor = 1.0;
};

/// The standard editing actions of the Edit menu, carried out by the web view.
enum class edit_command { undo, redo, cut, copy, paste, select_all };

/// Window state flags that can be read.
struct window_flags {
  bool fullscreen = false, maximized = false, minimized = false, focused = false, visible = false,
       decorated = false, resizable = false, maximizable = false, minimizable = false,
       closable = false, always_on_top = false, enabled = false;
};

/// The neutral part of a window. UI thread only.
class window {
 public:
  window(std::string label, std::string webview_label);
  virtual ~window() = default;
  window(const window&) = delete;
  window& operator=(const window&) = delete;

  [[nodiscard]] const std::string& label() const noexcept { return label_; }
  [[nodiscard]] const std::string& webview_label() const noexcept { return webview_label_; }

  [[nodiscard]] std::string title() const { return title_impl(); }
  [[nodiscard]] physical_size inner_size() const { return inner_size_impl(); }
  [[nodiscard]] physical_size outer_size() const { return outer_size_impl(); }
  [[nodiscard]] physical_position inner_position() const { return inner_position_impl(); }
  [[nodiscard]] physical_position outer_position() const { return outer_position_impl(); }
  [[nodiscard]] double scale_factor() const { return scale_factor_impl(); }
  [[nodiscard]] shell::theme theme() const { return theme_impl(); }
  [[nodiscard]] window_flags flags() const { return flags_impl(); }
  /// The displays known to the platform, and the one the window is on.
  [[nodiscard]] std::vector<monitor_info> monitors() const { return monitors_impl(); }
  [[nodiscard]] std::optional<monitor_info> current_monitor() const {
    return current_monitor_impl();
  }
  /// The web view's content area, relative to the window and in physical pixels.
  [[nodiscard]] physical_position webview_position() const { return webview_position_impl(); }
  [[nodiscard]] physical_size webview_size() const { return webview_size_impl(); }

  /// Runs `script` in the page's main world; an `invalid_argument` error when empty.
  result<void> evaluate(std::string_view script);
  /// Asks the window to close, as its close button would.
  void close() { close_impl(); }
  void set_fullscreen(bool on) { set_fullscreen_impl(on); }
  void minimize() { minimize_impl(); }
  /// Maximises, or restores a maximised window; nothing when not maximizable.
  void toggle_maximize();
  void edit(edit_command command) { edit_impl(command); }

 protected:
  [[nodiscard]] virtual std::string title_impl() const = 0;
  [[nodiscard]] virtual physical_size inner_size_impl() const = 0;
  [[nodiscard]] virtual physical_size outer_size_impl() const = 0;
  [[nodiscard]] virtual physical_position inner_position_impl() const = 0;
  [[nodiscard]] virtual physical_position outer_position_impl() const = 0;
  [[nodiscard]] virtual double scale_factor_impl() const = 0;
  [[nodiscard]] virtual shell::theme theme_impl() const = 0;
  [[nodiscard]] virtual window_flags flags_impl() const = 0;
  [[nodiscard]] virtual std::vector<monitor_info> monitors_impl() const = 0;
  [[nodiscard]] virtual std::optional<monitor_info> current_monitor_impl() const = 0;
  [[nodiscard]] virtual physical_position webview_position_impl() const = 0;
  [[nodiscard]] virtual physical_size webview_size_impl() const = 0;
  virtual void evaluate_impl(std::string_view script) = 0;
  virtual void close_impl() = 0;
  virtual void set_fullscreen_impl(bool on) = 0;
  virtual void minimize_impl() = 0;
  virtual void set_maximized_impl(bool on) = 0;
  virtual void edit_impl(edit_command command) = 0;

 private:
  std::string label_;
  std::string webview_label_;
};

}  // namespace shell
