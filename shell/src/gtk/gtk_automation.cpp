#include "gtk_automation.hpp"

#ifdef ZUVO_WEBDRIVER

#include <gtk/gtk.h>

namespace shell::gtk {
namespace {

// Marks a session that has been given the window's view: the desk has one
// window and opens no other, so a second request of the same session (a
// WebDriver "New Window") gets none rather than the same page twice.
constexpr const char* kViewGiven = "zuvo-view-given";

WebKitWebView* find_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (WebKitWebView* view = find_view(child)) return view;
  }
  return nullptr;
}

// WebDriver closes a browsing context by asking its page to close, as a
// page's window.close() does: the desk's one window then closes as if the
// agent had closed it, and the program ends.
void on_close(WebKitWebView* view, gpointer) {
  if (GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view)); root && GTK_IS_WINDOW(root)) {
    gtk_window_close(GTK_WINDOW(root));
  }
}

// The window's own web view, made at start-up with the automation mark; the
// window exists before the event loop runs, and a session only starts from it.
WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer) {
  if (g_object_get_data(G_OBJECT(session), kViewGiven)) return nullptr;
  GListModel* toplevels = gtk_window_get_toplevels();
  WebKitWebView* found = nullptr;
  for (guint i = 0; !found && i < g_list_model_get_n_items(toplevels); ++i) {
    auto* window = GTK_WIDGET(g_list_model_get_item(toplevels, i));
    WebKitWebView* view = find_view(window);
    if (view && webkit_web_view_is_controlled_by_automation(view)) found = view;
    g_object_unref(window);
  }
  if (!found) return nullptr;
  g_object_set_data(G_OBJECT(session), kViewGiven, GINT_TO_POINTER(1));
  g_signal_connect(found, "close", G_CALLBACK(on_close), nullptr);
  return found;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  // The browser name and version a WebDriver client reads from the session's capabilities.
  const auto& package = *static_cast<const PackageInfo*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, package.buildName.c_str());
  webkit_application_info_set_version(info, package.version.major, package.version.minor,
                                      package.version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

WebKitWebView* new_web_view(WebKitUserContentManager* manager) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                      "is-controlled-by-automation", TRUE, nullptr));
}

void allow_automation(const PackageInfo& package) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started),
                   const_cast<PackageInfo*>(&package));
}

}  // namespace shell::gtk

#else

namespace shell::gtk {

WebKitWebView* new_web_view(WebKitUserContentManager* manager) {
  return WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
}

void allow_automation(const PackageInfo&) {}

}  // namespace shell::gtk

#endif
