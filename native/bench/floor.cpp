// The floor of the start-up bench: the least a WebKitGTK 6.0 program can do
// to show the same page the same way. One GtkWindow of 1280×860 with one
// WebKitWebView, the page's files answered from memory through a custom
// scheme (decoded from the same embedded table the desk carries), nothing
// else: no menu, no bridge, no scripts, no permission checks.
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "shell/content_type.hpp"
#include "shell/embedded_assets.hpp"

namespace floor_bench {
shell::EmbeddedAssetTable page_assets();  // generated from the same front end
}

namespace {

const shell::EmbeddedAssetTable& table() {
  static const shell::EmbeddedAssetTable assets = floor_bench::page_assets();
  return assets;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  auto body = table().get(path);
  if (!body) {
    path = "/index.html";
    body = table().get(path);
  }
  auto* bytes_owner = new std::vector<std::uint8_t>(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(
      bytes_owner->data(), bytes_owner->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes_owner);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  const std::string type(shell::content_type_by_extension(path));
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void activate(GtkApplication* app, gpointer) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
  // The same two registrations the desk needs for its module script and
  // WebCrypto, so that both load the page under equal rules.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  GtkWidget* view = webkit_web_view_new();
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/index.html");
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main() {
  GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  g_object_unref(app);
  return status;
}
