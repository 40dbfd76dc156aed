#!/usr/bin/env bash
# Starts the reference Collections service on loopback with a seeded database
# under var/, opens the desk window against it, and stops the service when the
# window closes. Called by `make run` after the build, with ZUVO_LISTEN set to
# the address the desk was built to call (127.0.0.1:$(PORT)).
set -euo pipefail
cd "$(dirname "$0")/.."

listen=${ZUVO_LISTEN:-127.0.0.1:8787}
service=build/bin/zuvo-collections
desk=build/bin/zuvo-agent

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<TXT
make run: there is no display to open the desk window on.
On a machine without a desktop, run it inside a virtual X server:
    xvfb-run -a -s '-screen 0 1600x1000x24' make run
TXT
  exit 1
fi

if curl -s -o /dev/null --max-time 1 "http://$listen/api/summary"; then
  echo "make run: something already answers on $listen; stop it first, or use another port:" >&2
  echo "    make run PORT=9000    (the desk is then built to talk to that port instead)" >&2
  exit 1
fi

mkdir -p var
"$service" --listen "$listen" --database var/collections.db --seed demo \
  --allow-origin zuvo://localhost >>var/collections.log 2>&1 &
service_pid=$!
trap 'kill -TERM $service_pid 2>/dev/null; wait $service_pid 2>/dev/null || true' EXIT

# The first start seeds the database; a busy machine may take seconds for it.
start_limit=30
deadline=$((SECONDS + start_limit))
until curl -s -o /dev/null --max-time 1 "http://$listen/api/summary"; do
  kill -0 $service_pid 2>/dev/null || { echo "make run: the service did not start; see var/collections.log" >&2; exit 1; }
  if [ $SECONDS -ge $deadline ]; then
    echo "make run: the service did not answer on $listen within ${start_limit} s; see var/collections.log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "Collections service on http://$listen (log: var/collections.log, data: var/collections.db)"
echo "Opening the desk; close its window to stop both."
status=0
"$desk" || status=$?
exit $status
