// The one path that moves work onto the UI thread: an idle source on GLib's
// default main context, which GtkApplication's loop runs.
#include <gtk/gtk.h>

#include "shell/ui_thread.hpp"

namespace shell {

void dispatch(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool on_ui_thread() noexcept { return g_main_context_is_owner(g_main_context_default()) != 0; }

}  // namespace shell
