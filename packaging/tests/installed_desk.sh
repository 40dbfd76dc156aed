#!/usr/bin/env bash
# The installed desk as the desktop starts it: the program its menu entry
# runs opens its window, the window names the entry (by its application id on
# the session bus and by its X11 class) and shows the entry's icon, and
# closing it as a window manager would ends the program with 0.
#
# Usage: installed_desk.sh <desktop entry> <wm_close> <work dir>
# Runs itself under xvfb-run when there is no display. Prints ok/FAIL lines;
# the exit status is the number of failures.
set -uo pipefail
entry=$1 wm_close=$2 out=$3
title="Orvu ZUVO — Agent Desktop"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
export WEBKIT_DISABLE_COMPOSITING_MODE=1
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"
key() { sed -n "s/^$1=//p" "$entry" | head -1; }
mkdir -p "$out/home" "$out/cache"

# A session bus, as in a desktop session: the program registers its
# application id there and names its windows with it.
eval "$(dbus-launch --sh-syntax)"
trap 'kill $DBUS_SESSION_BUS_PID 2>/dev/null' EXIT

id=$(basename "$entry" .desktop)
exec_line=$(key Exec)
program=$(command -v "$exec_line")
[ "$program" = /usr/bin/zuvo-agent ] && pass "the entry runs $program" || fail "Exec=$exec_line runs '$program'"
# shellcheck disable=SC2086 # the Exec line, split into its words
env -u XDG_RUNTIME_DIR HOME="$out/home" XDG_CACHE_HOME="$out/cache" $exec_line >"$out/desk.out" 2>"$out/desk.err" &
pid=$!
wid=""
wait_for 'wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1); [ -n "$wid" ]' 300 ||
  fail "no window titled '$title' appeared: $(tail -3 "$out/desk.err")"
if [ -n "$wid" ]; then
  pass "the window '$title' opened"
  app_id=$(xprop -id "$wid" -notype _GTK_APPLICATION_ID | sed -n 's/.* = "\(.*\)"$/\1/p')
  [ "$app_id" = "$id" ] && pass "the window's application id is the entry's id $id" ||
    fail "application id '$app_id', entry $id"
  class=$(xprop -id "$wid" -notype WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
  [ -n "$class" ] && [ "$class" = "$(key StartupWMClass)" ] &&
    pass "the window's class $class is the entry's StartupWMClass" ||
    fail "WM_CLASS class '$class', StartupWMClass '$(key StartupWMClass)'"
  # The window's own 32x32 icon against the theme icon the entry names.
  icon=/usr/share/icons/hicolor/32x32/apps/$(key Icon).png
  xprop -id "$wid" -notype 32c _NET_WM_ICON >"$out/net_wm_icon.txt"
  if [ ! -f "$icon" ]; then
    fail "the entry's icon $(key Icon) has no 32x32 picture"
  elif verdict=$(convert "$icon" -depth 8 RGBA:- | python3 "$(dirname "$0")/same_icon.py" "$out/net_wm_icon.txt"); then
    pass "the window shows the entry's icon ($verdict)"
  else
    fail "the window's icon is not the entry's: $verdict"
  fi
  import -window root "$out/desk.png" 2>/dev/null
  "$wm_close" "$wid"
fi
exit_status_of $pid
[ $status = 0 ] && pass "closing the window ends the desk with 0" || fail "exit status after close: $status"
exit $failures
