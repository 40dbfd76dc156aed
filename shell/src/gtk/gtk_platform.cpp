/*
 * Runs the GTK application behind the neutral platform interface. init opens the display, creates
 * a non-unique GtkApplication and registers the shell's scheme; run then starts its main loop,
 * whose activate signal builds the menu bar and calls the caller's ready callback. quit records a
 * status that run returns in place of the loop's own, and SIGTERM and SIGINT reach the runtime's
 * exit while the loop runs.
 */
#include "gtk_platform.hpp"

#include <glib-unix.h>

#include <csignal>

#include "gtk_automation.hpp"
#include "gtk_window.hpp"

namespace shell {

std::unique_ptr<platform> make_platform() { return std::make_unique<gtk::gtk_platform>(); }

namespace gtk {

gtk_platform::gtk_platform() = default;

gtk_platform::~gtk_platform() {
  if (app_) g_object_unref(app_);
}

result<void> gtk_platform::init(runtime& rt, std::optional<menu_bar> menu) {
  rt_ = &rt;
  menu_ = std::move(menu);
  // gtk_init_check instead of letting GtkApplication abort: a missing display
  // is a build failure that the caller reports.
  if (!gtk_init_check()) {
    return result<void>::failure(error_code::unsupported, "cannot open a display");
  }
  // Needs the display that gtk_init_check has just opened, so it cannot move above that check.
  ignore_lost_window_errors();
  // An ID that GApplication would reject is replaced by no ID at all, so a bad bundle ID never
  // makes init fail.
  const std::string& id = rt.context().config.bundleId;
  // Non-unique: every start is an independent application instance with its
  // own window, as the program promises; no single-instance negotiation.
  app_ = gtk_application_new(g_application_id_is_valid(id.c_str()) ? id.c_str() : nullptr,
                             G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  register_scheme(rt);
  allow_automation(rt.context().package);
  return {};
}

void gtk_platform::on_activate(GtkApplication*, gpointer data) {
  auto* self = static_cast<gtk_platform*>(data);
  // The menu model is installed before on_ready runs, so windows created from on_ready find it
  // when make_menu_bar reads it; a window made earlier would get no bar.
  if (self->menu_) install_menu(*self, *self->menu_);
  if (self->on_ready_) self->on_ready_();
}

// SIGTERM and SIGINT end the program as Quit does.
gboolean gtk_platform::on_stop_signal(gpointer data) {
  static_cast<gtk_platform*>(data)->rt_->exit(0);
  // Keeps the source installed for repeated signals; run removes both sources once the loop has
  // ended.
  return G_SOURCE_CONTINUE;
}

int gtk_platform::run(std::function<void()> on_ready) {
  on_ready_ = std::move(on_ready);
  const guint term = g_unix_signal_add(SIGTERM, on_stop_signal, this);
  const guint interrupt = g_unix_signal_add(SIGINT, on_stop_signal, this);
  // No arguments are handed to GApplication: the program reads none.
  const int loop_status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  g_source_remove(term);
  g_source_remove(interrupt);
  // A nonzero status recorded by quit wins, so quit(0) leaves the loop's own status as the result.
  return status_ != 0 ? status_ : loop_status;
}

void gtk_platform::quit(int status) {
  status_ = status;
  g_application_quit(G_APPLICATION(app_));
}

result<std::unique_ptr<window>> gtk_platform::create_window(const WindowSettings& settings,
                                                            const std::optional<Icon>& icon) {
  return make_window(*this, settings, icon);
}

// The base folders come straight from GLib; the XDG folders can be undefined in the user's setup,
// and then GLib gives null and this gives nullopt, as it does for any kind not listed.
std::optional<std::string> gtk_platform::user_directory(std::string_view kind) const {
  const auto special = [](GUserDirectory d) -> std::optional<std::string> {
    const char* dir = g_get_user_special_dir(d);
    return dir ? std::optional<std::string>(dir) : std::nullopt;
  };
  if (kind == "home") return g_get_home_dir();
  if (kind == "cache") return g_get_user_cache_dir();
  if (kind == "config") return g_get_user_config_dir();
  if (kind == "data") return g_get_user_data_dir();
  if (kind == "temp") return g_get_tmp_dir();
  if (kind == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (kind == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (kind == "download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (kind == "picture") return special(G_USER_DIRECTORY_PICTURES);
  if (kind == "video") return special(G_USER_DIRECTORY_VIDEOS);
  if (kind == "audio") return special(G_USER_DIRECTORY_MUSIC);
  return std::nullopt;
}

}  // namespace gtk
}  // namespace shell
