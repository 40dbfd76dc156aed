#!/usr/bin/env bash
# Starts the demo token authority and the reference Collections service on
# loopback, with their data under var/, opens the desk window against them,
# and stops both when the window closes. Called by `make run` after the build,
# with ZUVO_LISTEN set to the address the desk was built to call
# (127.0.0.1:$(PORT)) and ZUVO_AUTH_PORT to the authority's port
# ($(AUTH_PORT)). The service accepts only the authority's tokens. Its data
# is var/collections.db, or the PostgreSQL database in ZUVO_DATABASE (make run
# DATABASE=postgresql://…), seeded with the demo invoices when empty.
#
# With ZUVO_CLUSTER=1 (make run CLUSTER=1) it starts the highly available
# stack of tools/cluster/cluster.sh instead, with HAProxy on that address and
# its state under var/cluster/, and stops it when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."

listen=${ZUVO_LISTEN:-127.0.0.1:8787}
auth_port=${ZUVO_AUTH_PORT:-8789}
database=${ZUVO_DATABASE:-var/collections.db}
# What the messages say about the data: never a password of the URI.
database_shown=$(printf '%s' "$database" | sed -E 's#^(postgres(ql)?://[^:/@?]*):[^@/?]*@#\1:***@#; s#([?&]password=)[^&]*#\1***#')
issuer="http://127.0.0.1:$auth_port/api/oidc"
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

if curl -s -o /dev/null --max-time 1 "$issuer/jwks"; then
  echo "make run: something already answers on port $auth_port; stop it first, or use another port:" >&2
  echo "    make run AUTH_PORT=9001    (the desk is then built to sign in there instead)" >&2
  exit 1
fi

mkdir -p var
pids=()
# shellcheck disable=SC2317  # called by the EXIT trap
stop_all() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT

# Waits up to LIMIT seconds for the program PID, which writes LOG, to write a
# line that starts with READY.
wait_for_line() { # PID LOG READY LIMIT WHAT
  local deadline=$((SECONDS + $4))
  until grep -q "^$3" "$2"; do
    kill -0 "$1" 2>/dev/null || { echo "make run: $5 did not start; see $2" >&2; exit 1; }
    if [ $SECONDS -ge $deadline ]; then
      echo "make run: $5 was not ready within $4 s; see $2" >&2
      exit 1
    fi
    sleep 0.1
  done
}

if [ "${ZUVO_CLUSTER:-}" = 1 ]; then
  : >var/cluster.log
  ZUVO_CLUSTER_PORT=${listen##*:} ZUVO_AUTH_PORT=$auth_port tools/cluster/cluster.sh up >>var/cluster.log 2>&1 &
  pids+=($!)
  # The first start makes both databases: give it minutes on a busy machine.
  wait_for_line "${pids[0]}" var/cluster.log 'cluster: ready' 300 "the cluster"
  grep '^cluster: ready' var/cluster.log
  echo "Opening the desk; sign in as e.kpodo (password zuvo-demo-2026); close its window to stop the cluster."
  status=0
  "$desk" || status=$?
  exit $status
fi

: >var/authority.log
tools/authority/authority.sh var/authority "$auth_port" zuvo://localhost >>var/authority.log 2>&1 &
pids+=($!)
wait_for_line "${pids[0]}" var/authority.log 'authority: ready' 60 "the token authority"
echo "Token authority on $issuer (log: var/authority.log, data: var/authority/)"

"$service" --listen "$listen" --database "$database" --seed demo \
  --allow-origin zuvo://localhost --token-issuer "$issuer" --token-audience zuvo-collections \
  --jwks var/authority/jwks.json >>var/collections.log 2>&1 &
service_pid=$!
pids+=("$service_pid")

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
echo "Collections service on http://$listen (log: var/collections.log, data: $database_shown)"
echo "Opening the desk; sign in as e.kpodo (password zuvo-demo-2026); close its window to stop all three."
status=0
"$desk" || status=$?
exit $status
