// The window icon. GTK 4 only takes icons by theme name, so on X11 the
// pixels go straight into the window's _NET_WM_ICON property, which window
// managers and task bars read (freedesktop.org EWMH). Other displays keep
// the desktop's default icon.
#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>

#include "gtk_platform.hpp"

namespace shell::gtk {
namespace {

void apply(GtkWidget* widget, gpointer data) {
  const auto* icon = static_cast<const Icon*>(data);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
  // EWMH: width, height, then one ARGB pixel per "long", rows top to bottom.
  std::vector<unsigned long> cardinals{icon->width, icon->height};
  for (std::size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
    const auto* p = &icon->rgba[i];
    cardinals.push_back((static_cast<unsigned long>(p[3]) << 24) |
                        (static_cast<unsigned long>(p[0]) << 16) |
                        (static_cast<unsigned long>(p[1]) << 8) | p[2]);
  }
  GdkDisplay* display = gdk_surface_get_display(surface);
  Display* x = gdk_x11_display_get_xdisplay(display);
  XChangeProperty(x, gdk_x11_surface_get_xid(surface),
                  gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_ICON"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(cardinals.data()),
                  static_cast<int>(cardinals.size()));
}

}  // namespace

void set_window_icon(GtkWindow* window, const Icon& icon) {
  auto* copy = new Icon(icon);
  g_signal_connect_data(
      window, "realize", G_CALLBACK(apply), copy,
      [](gpointer d, GClosure*) { delete static_cast<Icon*>(d); }, G_CONNECT_AFTER);
}

}  // namespace shell::gtk
