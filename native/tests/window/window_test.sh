#!/usr/bin/env bash
# Real-window test of the desk under X: the test build opens its window, the
# test page inside reports its checks (the bridge under a burst, frames of
# other origins, refused windows, downloads and navigations), a link is
# clicked for real, the window is closed as a window manager would, and the
# process must exit 0 having written nothing. Then the menu, SIGTERM, SIGINT
# and a window destroyed by another client each end it with 0, and a build
# whose context builder throws must exit 101 with the one-line notice and
# show no window.
#
# Usage: window_test.sh <test app> <failing-context app> <wm_close> <drag_file> <output dir>
# Runs itself under xvfb-run when there is no display.
set -uo pipefail
app=$1 failing=$2 wm_close=$3 drag_file=$4 out=$5
title="Orvu ZUVO — Agent Desktop"
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
export WEBKIT_DISABLE_COMPOSITING_MODE=1
mkdir -p "$out"
rm -rf "$out"/*.port "$out"/*.log "$out"/*.out "$out"/*.err "$out"/*.png "$out/home" "$out/cache"
mkdir -p "$out/home" "$out/cache"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Waits up to $2 seconds of real time for command $1 to succeed. The limits
# below are set for a busy machine, where each probe (xdotool, grep) is slow
# too; together they stay well inside the test's CTest TIMEOUT.
wait_for() {
  local deadline=$((${EPOCHREALTIME/[.,]/} + $2 * 1000000))
  until eval "$1"; do
    [ "${EPOCHREALTIME/[.,]/}" -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Waits up to 10 s for process $1 to end and leaves its exit status in
# $status (124 when it did not end; it is then killed).
exit_status_of() {
  status=124
  if wait_for "! kill -0 $1 2>/dev/null" 10; then wait "$1"; status=$?; return; fi
  kill "$1" 2>/dev/null
}

/usr/bin/python3 "$here/echo_server.py" "$out/echo.port" >"$out/echo.log" 2>&1 &
echo_pid=$!
trap 'kill $echo_pid 2>/dev/null' EXIT
wait_for '[ -s "$out/echo.port" ]' 10 || fail "echo service did not start"

# 1. The window, its page and the bridge. Extra arguments change nothing: the
# program reads none. No session runtime folder, and a home and cache folder
# of the test's own, to see that the run leaves nothing behind but the web
# view's own data store.
env -u XDG_RUNTIME_DIR HOME="$out/home" XDG_CACHE_HOME="$out/cache" \
  ZUVO_TEST_ECHO_PORT=$(cat "$out/echo.port") "$app" --help --gapplication-service extra \
  >"$out/app.out" 2>"$out/app.err" &
app_pid=$!
wid=""
wait_for 'wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1); [ -n "$wid" ]' 30 ||
  fail "no window titled '$title' appeared"
bar=0
if [ -n "$wid" ]; then
  # The page is 1280x860 (the page reports it); the menu bar comes on top.
  geometry=$(xwininfo -id "$wid")
  width=$(awk '/Width:/ {print $2}' <<<"$geometry")
  height=$(awk '/Height:/ {print $2}' <<<"$geometry")
  bar=$((height - 860))
  [ "$width" = 1280 ] && [ "$bar" -gt 0 ] && [ "$bar" -lt 60 ] &&
    pass "window is 1280x860 plus a ${bar} px menu bar" || fail "window is ${width}x${height}"
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS | grep 'minimum size')
  grep -q "minimum size: 1024 by $((700 + bar))\$" <<<"$hints" &&
    pass "the page cannot shrink below 1024x700" || fail "size hints: $hints"
  icon_words=$(xprop -id "$wid" -notype 32c _NET_WM_ICON | tr ',' '\n' | wc -l)
  [ "$icon_words" = $((2 + 32 * 32)) ] && pass "window carries the 32x32 icon" ||
    fail "_NET_WM_ICON has $icon_words values"
fi
# The page's own run includes the 200,000-call burst (20,000 under
# AddressSanitizer): about 30 s on a quiet machine, and several times that
# beside a busy build. Wait up to 15 minutes before calling it stuck.
wait_for 'grep -q "^\"DONE" "$out/app.out" || ! kill -0 $app_pid 2>/dev/null' 900
grep -q '^"DONE' "$out/app.out" || fail "the test page did not finish: $(tail -3 "$out/app.err")"
import -window root "$out/window.png" 2>/dev/null || fail "no screenshot"
wait_for 'grep -q "^REMOTE" "$out/echo.log"' 10 || fail "the foreign frame did not report"
# A link followed by a real click opens outside, and the page stays.
[ -n "$wid" ] && xdotool mousemove --window "$wid" 20 $((bar + 10)) click 1
wait_for 'grep -q "^LAUNCH https://example.com/followed$" "$out/app.out"' 5 &&
  pass "a followed link goes to the launcher" || fail "a followed link did not reach the launcher"

# A file dragged from another program onto the page, twice: the page takes the
# first drop; the second, left to the web view, must not navigate to the file.
echo "dropped" >"$out/dropped-file.txt"
"$drag_file" "$out/dropped-file.txt" 2>"$out/drag.err" &
drag_pid=$!
source_wid=""
wait_for 'source_wid=$(xdotool search --onlyvisible --name "^drag source\$" 2>/dev/null | head -1); [ -n "$source_wid" ]' 10
drag_over() {
  xdotool mousemove 1450 200 sleep 0.3 mousedown 1 sleep 0.3
  for x in 1420 1380 1300 1200 1000 800 600; do xdotool mousemove $x 400 sleep 0.1; done
  xdotool sleep 0.5 mouseup 1 sleep 0.5
}
if [ -n "$source_wid" ]; then
  xdotool windowmove "$source_wid" 1350 100 sleep 0.5
  drag_over
  wait_for 'grep -q "^\"DROP" "$out/app.out"' 5
  drag_over
fi
grep -q '^"DROP text/uri-list' "$out/app.out" && pass "a dropped file reaches the page" ||
  fail "drop: $(grep '^"DROP' "$out/app.out")"
wait_for 'grep -q "^\"STAYED" "$out/app.out"' 10
grep -q '^"STAYED zuvo://localhost/index.html"$' "$out/app.out" &&
  pass "a file dropped on the web view is not opened in it" || fail "the page left after a drop"
kill $drag_pid 2>/dev/null

grep '^"PASS' "$out/app.out" | sed 's/^"PASS /ok: page: /; s/"$//'
while IFS= read -r line; do fail "page: $line"; done < <(grep '^"FAIL' "$out/app.out")
grep -q '^LAUNCH https://example.com/a$' "$out/app.out" && pass "open_url reached the launcher" ||
  fail "open_url of an https address did not reach the launcher"
launched=$(grep '^LAUNCH' "$out/app.out" | tr '\n' ' ')
[ "$launched" = "LAUNCH https://example.com/a LAUNCH https://example.com/blank LAUNCH mailto:agent@example.com LAUNCH https://example.com/followed " ] &&
  pass "link clicks launched exactly the intercepted links" || fail "launches: $launched"
origin=$(awk '/^ORIGIN/ {print $2; exit}' "$out/echo.log")
[ "$origin" = "zuvo://localhost" ] && pass "WebKit sends Origin: $origin" || fail "Origin header: '$origin'"
expected_remote='REMOTE {"answered":20000,"granted":0,"forged":"invalid IPC message: not JSON"}'
[ "$(grep '^REMOTE' "$out/echo.log")" = "$expected_remote" ] &&
  pass "a foreign frame's flood of 20000 calls and a forged origin are answered and refused" ||
  fail "foreign frame: $(grep '^REMOTE' "$out/echo.log")"
races=$(grep -c -e '^HANDLED greet race' -e '^LAUNCH https://example.com/race' "$out/app.out")
[ "$races" = 0 ] && pass "no call of the foreign frame was taken as local" ||
  fail "$races calls of the foreign frame were taken as local"

# 2. Closing the window as a window manager would ends the process with 0.
[ -n "$wid" ] && "$wm_close" "$wid"
exit_status_of $app_pid
[ $status = 0 ] && pass "closing the window exits 0" || fail "exit status after close: $status"
leaks=$(find "$out/home" -mindepth 1 -name 'leak*' 2>/dev/null; find "$out/home" -mindepth 1 -path '*Downloads*' 2>/dev/null)
[ -z "$leaks" ] && pass "no download was written" || fail "written: $leaks"
# The web view's data store (its cache folders) stays, and so do the folders of
# the desktop buses the run may have started; nothing of WebKit's sandbox does.
left=$(cd "$out/cache" && find . -mindepth 1 \( -name '.flatpak' -o -name 'zuvo-runtime-*' \
  -o -path './webkitgtk/*-proxy-*' -o -path './webkitgtk/at-spi-bus*' \) -print 2>/dev/null)
[ -z "$left" ] && pass "no sandbox folder left behind" || fail "left behind: $left"

# 3. The application menu: About shows the package, Quit (Ctrl+Q) exits 0.
# From here on the page's run is short: a greeting and a burst of 300 calls,
# so each ending meets a page whose bridge has been busy.
ZUVO_TEST_PAGE=short ZUVO_TEST_BURST=300 "$app" >"$out/quit.out" 2>"$out/quit.err" &
quit_pid=$!
wid=""
wait_for 'wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1); [ -n "$wid" ]' 30
wait_for 'grep -q "^\"DONE" "$out/quit.out"' 60
# The first submenu's first item is About: a dialog named after the package.
xdotool mousemove 60 12 click 1 sleep 1 key Return
about=""
wait_for 'about=$(xdotool search --onlyvisible --name "About Orvu ZUVO Agent" 2>/dev/null | head -1); [ -n "$about" ]' 10 &&
  pass "About opens from the application menu" || fail "no About dialog"
import -window root "$out/about.png" 2>/dev/null
[ -n "$about" ] && "$wm_close" "$about" && sleep 0.5
[ -n "$wid" ] && xdotool windowfocus --sync "$wid" key ctrl+q
exit_status_of $quit_pid
[ $status = 0 ] && pass "Quit exits 0" || fail "exit status after Quit: $status"

# 4. SIGTERM and SIGINT end the program like Quit, and so does a window that
# another X client destroys, each with status 0.
for ending in TERM INT destroy; do
  ZUVO_TEST_PAGE=short ZUVO_TEST_BURST=300 "$app" >"$out/$ending.out" 2>"$out/$ending.err" &
  pid=$!
  wid=""
  wait_for 'wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1); [ -n "$wid" ]' 30
  wait_for 'grep -q "^\"DONE" "$out/$ending.out"' 60
  if [ $ending = destroy ]; then
    [ -n "$wid" ] && "$wm_close" --destroy "$wid"
  else
    kill -s $ending $pid
  fi
  exit_status_of $pid
  [ $status = 0 ] && ! grep -q "X Window System error" "$out/$ending.err" &&
    pass "$ending ends the program with 0" || fail "after $ending: status $status, $(tail -2 "$out/$ending.err")"
done

# 5. A context builder that throws: 101, the notice, no window.
"$failing" >"$out/failing.out" 2>"$out/failing.err" &
failing_pid=$!
saw_window=no
wait_for 'xdotool search --name "^$title\$" >/dev/null 2>&1 && saw_window=yes; ! kill -0 $failing_pid 2>/dev/null' 10
exit_status_of $failing_pid
[ $status = 101 ] && pass "failing context exits 101" || fail "failing context exit status: $status"
grep -qx "the generated application context panicked during creation" "$out/failing.err" &&
  pass "failing context prints the notice" || fail "stderr: $(cat "$out/failing.err")"
[ $saw_window = no ] && pass "failing context shows no window" || fail "a window appeared"

echo "window test: $failures failure(s); screenshot $out/window.png"
[ $failures = 0 ]
