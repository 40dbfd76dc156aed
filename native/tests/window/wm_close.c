/* Asks a window to close the way a window manager's close button does: a
 * WM_DELETE_WINDOW client message (ICCCM 4.2.8.1). With --destroy, destroys
 * the window outright from this client instead, as a session tool may.
 * Usage: wm_close [--destroy] <window id> */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const int destroy = argc == 3 && strcmp(argv[1], "--destroy") == 0;
  if (argc != 2 && !destroy) {
    fprintf(stderr, "usage: wm_close [--destroy] <window id>\n");
    return 2;
  }
  const Window target = (Window)strtoul(argv[argc - 1], NULL, 0);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "wm_close: cannot open display\n");
    return 1;
  }
  if (destroy) {
    XDestroyWindow(display, target);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
  }
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
