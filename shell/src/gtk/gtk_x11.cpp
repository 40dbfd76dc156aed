// A window that another X client destroys (a session tool, a kill of the
// window rather than of the program) is a closed window: the program ends as
// it does when the user closes it. GTK does not expect to lose its own
// windows: its drawing still names the window, the X server answers with
// BadWindow or BadDrawable errors, which GTK's own handler treats as fatal,
// and its handling of the destruction asserts on the window's GL surface. So
// the destruction is kept from GTK, the window is closed as if by the user,
// and those errors, for a window that is gone, are dropped. GTK moves its own
// error handler in and out as it traps errors, so the filter sits in Xlib's
// per-code error conversion, which Xlib consults before any handler. Displays
// other than X11 need none of this.
#include <map>
#include <set>
#include <vector>

#include "gtk_platform.hpp"
// clang-format off: Xlib's internal header defines min and max; it comes last.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <gdk/x11/gdkx.h>
#undef min
#undef max
// clang-format on

namespace shell::gtk {
namespace {

bool installed = false;
int glx_first_error = -1;
constexpr int glx_error_count =
    13;  // GLXBadContext to GLXBadWindow  // the GLX extension's first error code; -1 without GLX

bool is_glx_error(int code) {
  return glx_first_error >= 0 && code >= glx_first_error &&
         code < glx_first_error + glx_error_count;
}
// Our realized top-level windows by X window id. UI thread only; the error
// handler runs on it too, inside Xlib calls.
std::map<XID, GtkWindow*>& toplevels() {
  static std::map<XID, GtkWindow*> known;
  return known;
}

// Windows another client destroyed; kept for the errors that still name them.
std::set<XID>& lost() {
  static std::set<XID> gone;
  return gone;
}

bool close_lost(XID id) {
  const auto found = toplevels().find(id);
  if (found == toplevels().end()) return false;
  GtkWindow* window = found->second;
  toplevels().erase(found);
  lost().insert(id);
  // Not from inside the event or error being handled.
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer w) -> gboolean {
        gtk_window_destroy(GTK_WINDOW(w));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(window), g_object_unref);
  return true;
}

using wire_to_error = Bool (*)(Display*, XErrorEvent*, xError*);
// Xlib's own conversion for each error code we filter, called for the rest.
std::map<int, wire_to_error>& next_conversion() {
  static std::map<int, wire_to_error> next;
  return next;
}

// Returns False (and Xlib then calls no handler) for the errors of a lost window.
Bool filter_lost_window_errors(Display* display, XErrorEvent* event, xError* wire) {
  const int code = event->error_code;
  const bool missing = code == BadWindow || code == BadDrawable;
  const bool ours = missing && toplevels().contains(event->resourceid);
  // Once a window is lost, the GL surface GTK drew it through goes with it,
  // under an id of its own: its errors, and any naming a missing window, are
  // the loss's echo while the program closes.
  const bool echo = !lost().empty() && (missing || is_glx_error(code));
  if (ours || echo) return False;
  const wire_to_error next = next_conversion()[code];
  return next ? next(display, event, wire) : True;
}

gboolean on_xevent(GdkX11Display*, gpointer native_event, gpointer) {
  const auto* event = static_cast<const XEvent*>(native_event);
  // Only a window of ours that GTK did not destroy itself is still known here
  // (GTK's own destruction unrealizes it first); GTK never sees that event.
  return event->type == DestroyNotify && close_lost(event->xdestroywindow.window);
}

void on_realize(GtkWidget* widget, gpointer) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
  toplevels()[gdk_x11_surface_get_xid(surface)] = GTK_WINDOW(widget);
}

void on_unrealize(GtkWidget* widget, gpointer) {
  std::erase_if(toplevels(),
                [widget](const auto& entry) { return entry.second == GTK_WINDOW(widget); });
}

}  // namespace

void ignore_lost_window_errors() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display) || installed) return;
  Display* x = gdk_x11_display_get_xdisplay(display);
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  if (XQueryExtension(x, "GLX", &opcode, &first_event, &first_error)) glx_first_error = first_error;
  std::vector<int> codes{BadWindow, BadDrawable};
  for (int i = 0; glx_first_error >= 0 && i < glx_error_count; ++i)
    codes.push_back(glx_first_error + i);
  for (const int code : codes)
    next_conversion()[code] = XESetWireToError(x, code, filter_lost_window_errors);
  g_signal_connect(display, "xevent", G_CALLBACK(on_xevent), nullptr);
  installed = true;
}

void watch_foreign_destroy(GtkWindow* window) {
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), nullptr);
  g_signal_connect(window, "unrealize", G_CALLBACK(on_unrealize), nullptr);
}

}  // namespace shell::gtk
