#include "bare_webview.hpp"

#include <vector>

#include "shell/content_type.hpp"

namespace bare_webview {
namespace {

// An unknown path gets start_path's body and type: "/missing.js" is answered as "/index.html". If
// start_path is missing too, the body is empty.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& shown = *static_cast<const page*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  auto body = shown.assets->get(path);
  if (!body) {
    path = shown.start_path;
    body = shown.assets->get(path);
  }
  // The vector moves to the heap so the GBytes can point at its buffer without a copy. The free
  // func deletes it when the last GBytes reference drops.
  auto* bytes_owner =
      new std::vector<std::uint8_t>(body ? std::move(*body) : std::vector<std::uint8_t>{});
  GBytes* bytes = g_bytes_new_with_free_func(
      bytes_owner->data(), bytes_owner->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes_owner);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The type is taken from the path after fallback, so a fallback body gets start_path's type.
  const std::string type(shell::content_type_by_extension(path));
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void activate(GtkApplication* app, gpointer data) {
  const auto& shown = *static_cast<const page*>(data);
  WebKitWebContext* context = webkit_web_context_get_default();
  // There is no destroy notify, so the context never frees the page that data points to.
  webkit_web_context_register_uri_scheme(context, "floor", serve, data, nullptr);
  // The same two registrations the desk needs for its module script and
  // WebCrypto, so that both load their pages under equal rules.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  GtkWidget* view = webkit_web_view_new();
  // prepare runs before the load, so handlers exist before the page's scripts run.
  if (shown.prepare) shown.prepare(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)));
  gtk_window_set_child(GTK_WINDOW(window), view);
  const std::string uri = "floor://localhost" + shown.start_path;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int run(page shown) {
  GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), &shown);
  // No command line is passed on to GApplication.
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  g_object_unref(app);
  return status;
}

}  // namespace bare_webview
