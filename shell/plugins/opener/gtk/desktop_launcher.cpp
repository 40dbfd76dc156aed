// The desktop's launcher on GTK 4.8: GIO opens an address with the default
// application for its scheme, and the file manager reveals a file through the
// freedesktop.org FileManager1 D-Bus interface. Nothing goes through a shell
// command line. (GtkUriLauncher and GtkFileLauncher arrive only in GTK 4.10.)
#include <gtk/gtk.h>

#include "opener/opener.hpp"

namespace shell::opener {
namespace {

using done_fn = launcher::done_fn;

// This is the single exit point for both asynchronous calls. It answers through the heap-held
// callback, then frees the error and deletes the callback that was allocated when the call
// started.
void finish(GAsyncResult* res, GError* error, done_fn* done, std::string_view what) {
  (void)res;
  if (error) {
    (*done)(result<void>::failure(error_code::internal, std::string(what) + ": " + error->message));
    g_error_free(error);
  } else {
    (*done)({});
  }
  delete done;
}

void launch_uri(const std::string& uri, done_fn done) {
  GdkAppLaunchContext* ctx = gdk_display_get_app_launch_context(gdk_display_get_default());
  // The completion lambda converts the user data back into the callback. It hands any error to
  // `finish` with the "Failed to open url" prefix.
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), G_APP_LAUNCH_CONTEXT(ctx), nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        GError* error = nullptr;
        g_app_info_launch_default_for_uri_finish(res, &error);
        finish(res, error, static_cast<done_fn*>(data), "Failed to open url");
      },
      new done_fn(std::move(done)));
  g_object_unref(ctx);
}

void reveal_path(const std::string& path, done_fn done) {
  GError* error = nullptr;
  // The path is turned into a file URI. If that fails, the callback is answered at once with
  // `invalid_argument`, before any D-Bus traffic.
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) {
    done(result<void>::failure(error_code::invalid_argument,
                               std::string("Failed to reveal item: ") + error->message));
    g_error_free(error);
    return;
  }
  const char* uris[] = {uri, nullptr};
  // The "^as" format copies the strings out of the null-terminated array, which is why `uri` can
  // be freed on the next line. The empty string is the startup id.
  GVariant* params = g_variant_new("(^ass)", uris, "");
  g_free(uri);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Without a session bus the answer is `unsupported`. The params variant is still floating, so it
  // is sunk and then unreffed to free it.
  if (!bus) {
    done(result<void>::failure(error_code::unsupported,
                               std::string("Failed to reveal item: ") + error->message));
    g_error_free(error);
    g_variant_unref(g_variant_ref_sink(params));
    return;
  }
  // The floating params are consumed by the call, which has a 5000 ms timeout. The reply itself is
  // thrown away, because only success or failure is reported.
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", params, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        GError* err = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
        if (reply) g_variant_unref(reply);
        finish(res, err, static_cast<done_fn*>(data), "Failed to reveal item");
      },
      new done_fn(std::move(done)));
  g_object_unref(bus);
}

}  // namespace

launcher desktop_launcher() { return {launch_uri, reveal_path}; }

}  // namespace shell::opener
