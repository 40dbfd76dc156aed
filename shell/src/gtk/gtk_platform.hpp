// The GTK 4 + WebKitGTK 6.0 backend's native state, shared by its files.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform.hpp"
#include "shell/menu.hpp"
#include "shell/runtime.hpp"

namespace shell::gtk {

/// A runtime folder private to this process, made when the environment names
/// none and removed with its contents when this goes away.
class runtime_folder {
 public:
  runtime_folder();
  ~runtime_folder();
  runtime_folder(const runtime_folder&) = delete;
  runtime_folder& operator=(const runtime_folder&) = delete;

 private:
  std::string path_;
};

/// The application object of the backend. One per process; main thread only.
class gtk_platform final : public platform {
 public:
  gtk_platform();
  ~gtk_platform() override;

  result<void> init(runtime& rt, std::optional<menu_bar> menu) override;
  int run(std::function<void()> on_ready) override;
  void quit(int status) override;
  result<std::unique_ptr<window>> create_window(const WindowSettings& settings,
                                                const std::optional<Icon>& icon) override;
  [[nodiscard]] std::optional<std::string> user_directory(std::string_view kind) const override;

  [[nodiscard]] GtkApplication* app() const noexcept { return app_; }
  [[nodiscard]] runtime& rt() const noexcept { return *rt_; }

 private:
  static void on_activate(GtkApplication* app, gpointer self);
  static gboolean on_stop_signal(gpointer self);

  runtime_folder runtime_folder_;  // first: before the toolkit starts, last to go
  GtkApplication* app_ = nullptr;
  runtime* rt_ = nullptr;
  std::optional<menu_bar> menu_;
  std::function<void()> on_ready_;
  int status_ = 0;
};

/// Registers the shell's scheme on the default web context: served by `rt`,
/// secure and CORS-enabled.
void register_scheme(runtime& rt);
/// Turns the menu model into the application's menu bar and its actions.
void install_menu(gtk_platform& platform, const menu_bar& menu);
/// Sets `icon` as the window's X11 icon once it is realised (no effect elsewhere).
void set_window_icon(GtkWindow* window, const Icon& icon);
/// Treats the X11 window of `window` destroyed by another client as closed, and
/// keeps the X errors that its loss causes from ending the process.
void watch_foreign_destroy(GtkWindow* window);
/// Installed once the display is open: the X errors that follow a window's
/// loss to another client no longer end the process; every other error still
/// takes the toolkit's own course.
void ignore_lost_window_errors();

}  // namespace shell::gtk
