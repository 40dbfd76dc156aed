// One GtkApplicationWindow holding one WebKitWebView.
#pragma once

#include <webkit/webkit.h>

#include "gtk_platform.hpp"

namespace shell::gtk {

/// The backend's window. Owned by the runtime; the GTK widgets go away with it.
class gtk_window final : public window {
 public:
  gtk_window(gtk_platform& platform, const WindowSettings& settings);
  ~gtk_window() override;

  [[nodiscard]] GtkWindow* native() const noexcept { return win_; }
  [[nodiscard]] WebKitWebView* view() const noexcept { return view_; }

 protected:
  [[nodiscard]] std::string title_impl() const override;
  [[nodiscard]] physical_size inner_size_impl() const override;
  [[nodiscard]] physical_size outer_size_impl() const override;
  [[nodiscard]] physical_position inner_position_impl() const override;
  [[nodiscard]] physical_position outer_position_impl() const override;
  [[nodiscard]] double scale_factor_impl() const override;
  [[nodiscard]] shell::theme theme_impl() const override;
  [[nodiscard]] window_flags flags_impl() const override;
  [[nodiscard]] std::vector<monitor_info> monitors_impl() const override;
  [[nodiscard]] std::optional<monitor_info> current_monitor_impl() const override;
  [[nodiscard]] physical_position webview_position_impl() const override;
  [[nodiscard]] physical_size webview_size_impl() const override;
  void evaluate_impl(std::string_view script) override;
  void close_impl() override;
  void set_fullscreen_impl(bool on) override;
  void minimize_impl() override;
  void set_maximized_impl(bool on) override;
  void edit_impl(edit_command command) override;

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);

  gtk_platform& platform_;
  GtkWindow* win_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool maximizable_ = true;
  bool minimizable_ = true;
  int page_width_ = 0;
  int page_height_ = 0;
};

/// Creates the window of `settings`, adds the page scripts and the bridge, and
/// starts loading its start page from the shell's own origin.
result<std::unique_ptr<window>> make_window(gtk_platform& platform, const WindowSettings& settings,
                                            const std::optional<Icon>& icon);

/// Adds the page scripts and the bridge's message handler to `manager`.
void attach_bridge(gtk_window& window, WebKitUserContentManager* manager, runtime& rt);
/// Keeps `view`'s top frame on the shell's own origin (a followed link goes to
/// the opener instead), and refuses new windows and downloads.
void attach_policy(gtk_window& window, WebKitWebView* view, runtime& rt);

}  // namespace shell::gtk
