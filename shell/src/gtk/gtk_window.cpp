/*
 * Builds each application window as a GtkApplicationWindow holding a vertical box with the
 * application's menu bar, when there is one, above a WebKit view, and answers the runtime's window
 * queries and commands from that widget tree. Sizes and positions go from GTK's logical pixels to
 * physical ones through the window's scale factor. The object holds its own reference to the GTK
 * window; when GTK destroys it, on_destroy drops that reference and nulls both pointers, so later
 * calls do nothing or return defaults, and the runtime hears of the close on a later dispatch.
 */
#include "gtk_window.hpp"

#include <cmath>
#include <vector>

#include "gtk_automation.hpp"
#include "shell/scheme.hpp"
#include "shell/ui_thread.hpp"

namespace shell::gtk {
namespace {

// Rounds to the nearest physical pixel, halves away from zero: 801 logical at scale 1.5 is 1201.5,
// which gives 1202.
std::int64_t px(double logical, double scale) { return std::llround(logical * scale); }

// The observed list hands out a new reference per item; it is released at once because the widget
// keeps its controllers alive, so the returned pointers stay valid only while the widget holds
// them.
std::vector<GtkEventController*> controllers_of(GtkWidget* widget) {
  std::vector<GtkEventController*> found;
  GListModel* list = gtk_widget_observe_controllers(widget);
  for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
    auto* controller = GTK_EVENT_CONTROLLER(g_list_model_get_item(list, i));
    found.push_back(controller);
    g_object_unref(controller);  // the widget keeps it
  }
  g_object_unref(list);
  return found;
}

// GDK reports monitor geometry in logical pixels; a 1920 by 1080 monitor at scale 2 is described
// as 3840 by 2160 at position scaled the same way. A monitor without a connector name gets an
// empty name.
monitor_info describe(GdkMonitor* m) {
  GdkRectangle geo{};
  gdk_monitor_get_geometry(m, &geo);
  const double scale = gdk_monitor_get_scale_factor(m);
  const char* connector = gdk_monitor_get_connector(m);
  return {connector ? connector : "",
          {px(geo.width, scale), px(geo.height, scale)},
          {px(geo.x, scale), px(geo.y, scale)},
          scale};
}

WebKitWebView* make_view(const WindowSettings& s) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitWebView* view = new_web_view(manager);
  g_object_unref(manager);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, !s.javascriptDisabled);
  // Developer extras stay off unless the settings turn them on explicitly.
  webkit_settings_set_enable_developer_extras(settings, s.devtools.value_or(false));
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  if (s.userAgent) webkit_settings_set_user_agent(settings, s.userAgent->c_str());
  // WebKitGTK has no zoom shortcuts of its own (the browser around it adds
  // them), so `zoomHotkeysEnabled = false` needs nothing here.
  if (!s.dragDropEnabled) {
    // WebKit takes drops through its own drop target; without it, files
    // dropped on the window reach neither the page nor a navigation.
    for (GtkEventController* controller : controllers_of(GTK_WIDGET(view))) {
      // Phase NONE keeps the controller attached but stops it from receiving any events, which
      // turns off drops without removing WebKit's own controllers.
      if (GTK_IS_DROP_TARGET_ASYNC(controller) || GTK_IS_DROP_TARGET(controller)) {
        gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_NONE);
      }
    }
  }
  return view;
}

// The application's menu bar, drawn above the page, or nothing when the
// application has none.
GtkWidget* make_menu_bar(GtkApplication* app) {
  // Reads the model that install_menu set during activate; without it the window gets no bar.
  GMenuModel* model = gtk_application_get_menubar(app);
  return model ? gtk_popover_menu_bar_new_from_model(model) : nullptr;
}

// The height the menu bar takes above the page.
int menu_bar_height(GtkWidget* bar) {
  // The natural height is what the vertical box gives the bar; with no bar the page gets the whole
  // height.
  if (!bar) return 0;
  int minimum = 0;
  int natural = 0;
  gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
  return natural;
}

}  // namespace

gtk_window::gtk_window(gtk_platform& platform, const WindowSettings& s)
    : window(s.label, s.label), platform_(platform) {
  win_ = GTK_WINDOW(gtk_application_window_new(platform.app()));
  // Sinks the floating reference so this object owns one reference, released either in the
  // destructor or in on_destroy, whichever comes first.
  g_object_ref_sink(win_);
  // The window's sizes are the page's: the menu bar comes on top of them.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(win_), FALSE);
  gtk_window_set_title(win_, s.title.c_str());
  gtk_window_set_resizable(win_, s.resizable);
  gtk_window_set_decorated(win_, s.decorations);
  gtk_window_set_deletable(win_, s.closable);
  maximizable_ = s.maximizable;
  page_width_ = static_cast<int>(s.width);
  page_height_ = static_cast<int>(s.height);
  minimizable_ = s.minimizable;
  if (s.maximized) gtk_window_maximize(win_);
  if (s.fullscreen) gtk_window_fullscreen(win_);

  view_ = make_view(s);
  gtk_widget_set_hexpand(GTK_WIDGET(view_), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view_), TRUE);
  // A bound is set only when one was given; -1 leaves the other dimension unconstrained.
  if (s.minWidth || s.minHeight) {
    gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<int>(s.minWidth.value_or(-1)),
                                static_cast<int>(s.minHeight.value_or(-1)));
  }
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* bar = make_menu_bar(platform.app());
  if (bar) gtk_box_append(GTK_BOX(content), bar);
  gtk_box_append(GTK_BOX(content), GTK_WIDGET(view_));
  gtk_window_set_child(win_, content);
  // The default size covers the window's content (menu bar and page), not the
  // title bar the system or GTK draws around it.
  gtk_window_set_default_size(win_, static_cast<int>(s.width),
                              static_cast<int>(s.height) + menu_bar_height(bar));
  attach_bridge(*this, webkit_web_view_get_user_content_manager(view_), platform.rt());
  attach_policy(*this, view_, platform.rt());
  // This pointer is the handler's user data, which is why both the destructor and on_destroy
  // disconnect by data.
  g_signal_connect(win_, "destroy", G_CALLBACK(on_destroy), this);
}

// Disconnecting first keeps on_destroy from running during gtk_window_destroy, which would release
// the reference again and report a close for an object already being torn down. After on_destroy
// has run, win_ is null and nothing is left to do.
gtk_window::~gtk_window() {
  if (win_) {
    g_signal_handlers_disconnect_by_data(win_, this);
    gtk_window_destroy(win_);
    g_object_unref(win_);
  }
}

// Clears win_ and view_ so every _impl method after this sees a closed window; the runtime is told
// through dispatch rather than directly.
void gtk_window::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<gtk_window*>(data);
  g_signal_handlers_disconnect_by_data(self->win_, self);
  g_object_unref(self->win_);
  self->win_ = nullptr;
  self->view_ = nullptr;
  // Let GTK finish its own destruction before the runtime drops this object.
  dispatch([rt = &self->platform_.rt(), label = self->label()] { rt->window_closed(label); });
}

std::string gtk_window::title_impl() const {
  // A destroyed window or one without a title reads as an empty string.
  const char* t = win_ ? gtk_window_get_title(win_) : nullptr;
  return t ? t : "";
}

double gtk_window::scale_factor_impl() const {
  // GTK's scale is a whole number such as 1 or 2; a destroyed window reports 1.
  return win_ ? gtk_widget_get_scale_factor(GTK_WIDGET(win_)) : 1.0;
}

// The inner size is the page's: the menu bar sits above it, as a system menu
// bar would sit outside the window.
physical_size gtk_window::inner_size_impl() const { return webview_size_impl(); }

// Uses the surface size, which includes what GTK draws around the content; before the window is
// realised there is no surface and the page size is returned.
physical_size gtk_window::outer_size_impl() const {
  GdkSurface* surface = win_ ? gtk_native_get_surface(GTK_NATIVE(win_)) : nullptr;
  if (!surface) return inner_size_impl();
  const double scale = scale_factor_impl();
  return {px(gdk_surface_get_width(surface), scale), px(gdk_surface_get_height(surface), scale)};
}

// GTK 4 gives applications no window positions (Wayland has none to give);
// the origin is the honest answer it allows.
physical_position gtk_window::inner_position_impl() const { return {}; }
physical_position gtk_window::outer_position_impl() const { return {}; }

// Reads the toolkit-wide dark preference, so every window reports the same theme.
shell::theme gtk_window::theme_impl() const {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark ? shell::theme::dark : shell::theme::light;
}

window_flags gtk_window::flags_impl() const {
  // A destroyed window reports default flags.
  if (!win_) return {};
  window_flags f;
  f.fullscreen = gtk_window_is_fullscreen(win_);
  f.maximized = gtk_window_is_maximized(win_);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(win_));
  // Only a toplevel surface carries the minimised state; without a surface the window counts as
  // not minimised.
  f.minimized = surface && GDK_IS_TOPLEVEL(surface) &&
                (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
  f.focused = gtk_window_is_active(win_);
  f.visible = gtk_widget_get_visible(GTK_WIDGET(win_));
  f.decorated = gtk_window_get_decorated(win_);
  f.resizable = gtk_window_get_resizable(win_);
  // Taken from the settings at construction, since the window keeps no such property of its own.
  f.maximizable = maximizable_;
  f.minimizable = minimizable_;
  f.closable = gtk_window_get_deletable(win_);
  f.always_on_top = false;  // GTK 4 cannot keep a window above others
  f.enabled = gtk_widget_get_sensitive(GTK_WIDGET(win_));
  return f;
}

// Every monitor of the default display, not just those the window is on; each list item's
// reference is released after describing it.
std::vector<monitor_info> gtk_window::monitors_impl() const {
  std::vector<monitor_info> all;
  GListModel* list = gdk_display_get_monitors(gdk_display_get_default());
  for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
    auto* m = GDK_MONITOR(g_list_model_get_item(list, i));
    all.push_back(describe(m));
    g_object_unref(m);
  }
  return all;
}

// Empty before the window is realised or when GDK finds no monitor for its surface.
std::optional<monitor_info> gtk_window::current_monitor_impl() const {
  GdkSurface* surface = win_ ? gtk_native_get_surface(GTK_NATIVE(win_)) : nullptr;
  if (!surface) return std::nullopt;
  GdkMonitor* m = gdk_display_get_monitor_at_surface(gdk_display_get_default(), surface);
  return m ? std::optional(describe(m)) : std::nullopt;
}

// The view's top-left corner in window coordinates, so it sits below the menu bar: a 30 pixel bar
// at scale 2 puts it at y 60. Gives the origin when the point cannot be computed.
physical_position gtk_window::webview_position_impl() const {
  graphene_point_t at{};
  if (!view_ ||
      !gtk_widget_compute_point(GTK_WIDGET(view_), GTK_WIDGET(win_), graphene_point_zero(), &at)) {
    return {};
  }
  const double scale = scale_factor_impl();
  return {px(at.x, scale), px(at.y, scale)};
}

// GTK reports 0 until the first layout, so the requested page size stands in; 800 by 600 at scale
// 2 reports 1600 by 1200.
physical_size gtk_window::webview_size_impl() const {
  if (!view_) return {};
  const double scale = scale_factor_impl();
  int w = gtk_widget_get_width(GTK_WIDGET(view_));
  int h = gtk_widget_get_height(GTK_WIDGET(view_));
  if (w == 0 || h == 0) {  // not laid out yet: the size it opens at
    w = page_width_;
    h = page_height_;
  }
  return {px(w, scale), px(h, scale)};
}

void gtk_window::evaluate_impl(std::string_view script) {
  if (!view_) return;
  // The length is passed explicitly, so the view need not be null-terminated; no callback is
  // given, so the result and any error are discarded.
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void gtk_window::close_impl() {
  if (win_) gtk_window_close(win_);
}

void gtk_window::set_fullscreen_impl(bool on) {
  if (!win_) return;
  if (on) {
    gtk_window_fullscreen(win_);
  } else {
    gtk_window_unfullscreen(win_);
  }
}

void gtk_window::minimize_impl() {
  // A window created as not minimisable ignores the request.
  if (win_ && minimizable_) gtk_window_minimize(win_);
}

void gtk_window::set_maximized_impl(bool on) {
  if (!win_) return;
  if (on) {
    gtk_window_maximize(win_);
  } else {
    gtk_window_unmaximize(win_);
  }
}

// Maps the neutral command onto WebKit's editing command names and runs it on the focused content
// of the page.
void gtk_window::edit_impl(edit_command command) {
  if (!view_) return;
  const char* name = WEBKIT_EDITING_COMMAND_COPY;
  switch (command) {
    case edit_command::undo:
      name = WEBKIT_EDITING_COMMAND_UNDO;
      break;
    case edit_command::redo:
      name = WEBKIT_EDITING_COMMAND_REDO;
      break;
    case edit_command::cut:
      name = WEBKIT_EDITING_COMMAND_CUT;
      break;
    case edit_command::copy:
      name = WEBKIT_EDITING_COMMAND_COPY;
      break;
    case edit_command::paste:
      name = WEBKIT_EDITING_COMMAND_PASTE;
      break;
    case edit_command::select_all:
      name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
      break;
  }
  webkit_web_view_execute_editing_command(view_, name);
}

result<std::unique_ptr<window>> make_window(gtk_platform& platform, const WindowSettings& settings,
                                            const std::optional<Icon>& icon) {
  // The icon is applied only when present and valid; set_window_icon waits for the window to be
  // realised.
  auto made = std::make_unique<gtk_window>(platform, settings);
  if (icon && icon->valid()) set_window_icon(made->native(), *icon);
  // A relative page is made absolute first: "index.html" becomes "/index.html", then the app
  // origin is put in front.
  const std::string page = settings.url.starts_with('/') ? settings.url : "/" + settings.url;
  const std::string address = std::string(app_origin) + page;
  webkit_web_view_load_uri(made->view(), address.c_str());
  watch_foreign_destroy(made->native());
  // Loading starts before the window is shown; an invisible window still loads its page.
  if (settings.visible) gtk_window_present(made->native());
  return std::unique_ptr<window>(std::move(made));
}

}  // namespace shell::gtk
