#!/usr/bin/env bash
# A highly available Collections service on loopback, built from Debian's
# packages: one etcd member, two PostgreSQL 15 nodes run by Patroni with
# synchronous replication, HAProxy in front of the primary and of two
# zuvo-collections instances, and the demo token authority.
#
#   tools/cluster/cluster.sh up               start it all and stay in the foreground;
#                                             Ctrl+C or SIGTERM stops everything
#   tools/cluster/cluster.sh down             stop everything a start of this state
#                                             folder started, by the PIDs it recorded
#   tools/cluster/cluster.sh status           what runs, and who is primary
#   tools/cluster/cluster.sh start-node pgN   start one Patroni node again (it
#                                             rejoins as a standby, rewound if need be)
#   tools/cluster/cluster.sh start-instance N start service instance N (1 or 2) again
#
# Settings (environment):
#   ZUVO_CLUSTER_STATE    state folder (var/cluster): data, logs, PIDs, secrets
#   ZUVO_CLUSTER_PORT     loopback port of the desk's address, HAProxy's HTTP
#                         front (8787; 0 picks a free one)
#   ZUVO_AUTH_PORT        the demo token authority's port (8789; 0 picks a free one)
#   ZUVO_SERVICE          the service program (build/bin/zuvo-collections)
#   ZUVO_SERVICE_OPTIONS  more options for both instances (e.g. --log-format json)
#
# Every other port is picked free the first time a state folder is used and
# kept in it (ports.env), since etcd and Patroni remember their addresses.
# The passwords of the database's superuser, replication, rewind and service
# users are made the first time too (secrets.env, mode 0600): never in the
# repository, never on a command line, never in a log.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=tools/cluster/lib.sh
. "$here/lib.sh"

state=${ZUVO_CLUSTER_STATE:-$root/var/cluster}
service=${ZUVO_SERVICE:-$root/build/bin/zuvo-collections}
start_limit=120

usage() {
  sed -n '/^#   tools/,/^# Settings/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//' >&2
  exit 2
}

# ---- state folder --------------------------------------------------------

prepare_state() {
  mkdir -p "$state/pids"
  state=$(cd "$state" && pwd)
  # The postgres user works in the node folders, and must reach them.
  chmod 755 "$state"
  local dir=$state
  while [ "$dir" != / ]; do
    runuser -u postgres -- test -x "$dir" 2>/dev/null || {
      echo "cluster: the postgres user cannot enter $dir; choose another ZUVO_CLUSTER_STATE" >&2
      exit 1
    }
    dir=$(dirname "$dir")
  done
  if [ ! -s "$state/secrets.env" ]; then
    (
      umask 077
      {
        echo "SUPERUSER_PASSWORD=$(new_secret)"
        echo "REPLICATION_PASSWORD=$(new_secret)"
        echo "REWIND_PASSWORD=$(new_secret)"
        echo "SERVICE_PASSWORD=$(new_secret)"
      } >"$state/secrets.env.new"
      mv "$state/secrets.env.new" "$state/secrets.env"
    )
  fi
  chmod 600 "$state/secrets.env"
}

new_secret() { head -c 24 /dev/urandom | base64 | tr -d '/+='; }

# Picks the ports of a new state folder, and keeps those of an old one. The
# two ports a person types (the desk's address, the authority) follow the
# settings on every start.
choose_ports() {
  local f=$state/ports.env
  if [ ! -s "$f" ]; then
    {
      for name in ETCD_PORT ETCD_PEER_PORT PG1_PORT PG2_PORT PG1_REST_PORT PG2_REST_PORT \
        PG_FRONT_PORT INSTANCE1_PORT INSTANCE2_PORT METRICS1_PORT METRICS2_PORT HAPROXY_STATS_PORT; do
        echo "$name=$(free_port)"
      done
    } >"$f.new"
    mv "$f.new" "$f"
  fi
  # shellcheck disable=SC1090  # written above
  . "$f"
  HTTP_PORT=${ZUVO_CLUSTER_PORT:-8787}
  AUTH_PORT=${ZUVO_AUTH_PORT:-8789}
  [ "$HTTP_PORT" != 0 ] || HTTP_PORT=$(free_port)
  [ "$AUTH_PORT" != 0 ] || AUTH_PORT=$(free_port)
  printf 'HTTP_PORT=%s\nAUTH_PORT=%s\n' "$HTTP_PORT" "$AUTH_PORT" >"$state/front.env"
}

load_ports() {
  if [ ! -s "$state/ports.env" ] || [ ! -s "$state/front.env" ]; then
    echo "cluster: $state holds no cluster; start one with: tools/cluster/cluster.sh up" >&2
    exit 1
  fi
  # shellcheck disable=SC1091
  . "$state/ports.env"
  # shellcheck disable=SC1091
  . "$state/front.env"
}

fill() { # TEMPLATE OUT NAME=VALUE... : writes TEMPLATE with @NAME@ replaced
  local template=$1 out=$2 text
  shift 2
  text=$(<"$template")
  local pair
  for pair in "$@"; do text=${text//@${pair%%=*}@/${pair#*=}}; done
  printf '%s\n' "$text" >"$out"
}

# ---- components ----------------------------------------------------------

start_etcd() {
  mkdir -p "$state/etcd"
  chmod 700 "$state/etcd"
  etcd --name zuvo --data-dir "$state/etcd/data" \
    --listen-client-urls "http://127.0.0.1:$ETCD_PORT" --advertise-client-urls "http://127.0.0.1:$ETCD_PORT" \
    --listen-peer-urls "http://127.0.0.1:$ETCD_PEER_PORT" \
    --initial-advertise-peer-urls "http://127.0.0.1:$ETCD_PEER_PORT" \
    --initial-cluster "zuvo=http://127.0.0.1:$ETCD_PEER_PORT" \
    --logger zap --log-outputs stderr >>"$state/etcd/etcd.log" 2>&1 &
  record etcd $! etcd
  wait_for "etcd" 30 etcd curl -sf --max-time 1 "http://127.0.0.1:$ETCD_PORT/health"
}

start_node() { # pg1 | pg2
  local name=$1 dir=$state/$1 rest pg
  case $name in
    pg1) rest=$PG1_REST_PORT pg=$PG1_PORT ;;
    pg2) rest=$PG2_REST_PORT pg=$PG2_PORT ;;
    *) echo "cluster: no node named '$name' (pg1 or pg2)" >&2; exit 2 ;;
  esac
  # shellcheck disable=SC1091
  . "$state/secrets.env"
  mkdir -p "$dir"
  (
    umask 077
    fill "$here/patroni.yml.in" "$dir/patroni.yml" NAME="$name" DIR="$dir" REST_PORT="$rest" PG_PORT="$pg" \
      ETCD_PORT="$ETCD_PORT" SUPERUSER_PASSWORD="$SUPERUSER_PASSWORD" \
      REPLICATION_PASSWORD="$REPLICATION_PASSWORD" REWIND_PASSWORD="$REWIND_PASSWORD"
  )
  chown -R postgres:postgres "$dir"
  chmod 700 "$dir"
  # setpriv runs Patroni itself as the postgres user (no shell, no session in
  # between), so the PID recorded is Patroni's own.
  setpriv --reuid=postgres --regid=postgres --init-groups --reset-env \
    env PATH=/usr/bin:/bin HOME="$dir" LC_ALL=C.UTF-8 /usr/bin/patroni "$dir/patroni.yml" \
    >>"$dir/patroni.log" 2>&1 &
  record "$name" $! patroni
}

# The node Patroni calls the primary, or nothing.
primary_node() {
  local name port
  for name in pg1 pg2; do
    port=$([ $name = pg1 ] && echo "$PG1_REST_PORT" || echo "$PG2_REST_PORT")
    if curl -sf -o /dev/null --max-time 1 "http://127.0.0.1:$port/primary"; then
      echo "$name"
      return 0
    fi
  done
  return 1
}

# True once the primary has a synchronous standby that streams from it.
cluster_whole() {
  curl -sf --max-time 2 "http://127.0.0.1:$PG1_REST_PORT/cluster" |
    /usr/bin/python3 -c '
import json, sys
members = json.load(sys.stdin)["members"]
roles = sorted(m["role"] for m in members if m["state"] in ("running", "streaming"))
sys.exit(0 if roles == ["leader", "sync_standby"] else 1)'
}

start_haproxy() {
  fill "$here/haproxy.cfg.in" "$state/haproxy.cfg" HTTP_PORT="$HTTP_PORT" \
    INSTANCE1_PORT="$INSTANCE1_PORT" INSTANCE2_PORT="$INSTANCE2_PORT" PG_FRONT_PORT="$PG_FRONT_PORT" \
    PG1_PORT="$PG1_PORT" PG2_PORT="$PG2_PORT" PG1_REST_PORT="$PG1_REST_PORT" PG2_REST_PORT="$PG2_REST_PORT"
  haproxy -c -q -f "$state/haproxy.cfg"
  haproxy -db -f "$state/haproxy.cfg" >>"$state/haproxy.log" 2>&1 &
  record haproxy $! haproxy
}

# psql as the database's superuser through HAProxy, to the primary.
as_superuser() {
  # shellcheck disable=SC1091
  . "$state/secrets.env"
  PGPASSWORD=$SUPERUSER_PASSWORD PGCONNECT_TIMEOUT=2 psql -X -q -v ON_ERROR_STOP=1 \
    "host=127.0.0.1 port=$PG_FRONT_PORT user=postgres dbname=postgres" "$@"
}

# The service's own role and database, made once; its password reaches the
# service through a password file, never through its command line.
prepare_database() {
  # shellcheck disable=SC1091
  . "$state/secrets.env"
  as_superuser -v pw="$SERVICE_PASSWORD" <<'SQL'
SELECT format('CREATE ROLE zuvo_collections LOGIN PASSWORD %L', :'pw')
  WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zuvo_collections') \gexec
SELECT 'CREATE DATABASE zuvo_collections OWNER zuvo_collections'
  WHERE NOT EXISTS (SELECT FROM pg_database WHERE datname = 'zuvo_collections') \gexec
SQL
  (
    umask 077
    echo "127.0.0.1:$PG_FRONT_PORT:zuvo_collections:zuvo_collections:$SERVICE_PASSWORD" >"$state/service.pgpass"
  )
}

service_url() { echo "postgresql://zuvo_collections@127.0.0.1:$PG_FRONT_PORT/zuvo_collections?connect_timeout=2"; }

start_instance() { # 1 | 2
  local n=$1 port metrics
  case $n in
    1) port=$INSTANCE1_PORT metrics=$METRICS1_PORT ;;
    2) port=$INSTANCE2_PORT metrics=$METRICS2_PORT ;;
    *) echo "cluster: no instance $n (1 or 2)" >&2; exit 2 ;;
  esac
  local extra=(--metrics-listen "127.0.0.1:$metrics")
  # shellcheck disable=SC2206  # options are words by design
  extra+=(${ZUVO_SERVICE_OPTIONS:-})
  PGPASSFILE=$state/service.pgpass "$service" --listen "127.0.0.1:$port" --database "$(service_url)" \
    --seed demo --allow-origin zuvo://localhost \
    --token-issuer "http://127.0.0.1:$AUTH_PORT/api/oidc" --token-audience zuvo-collections \
    --jwks "$state/authority/jwks.json" "${extra[@]}" >>"$state/collections-$n.log" 2>&1 &
  record "collections-$n" $! "$(basename "$service")"
  wait_for "instance $n" "$start_limit" "collections-$n" \
    curl -sf -o /dev/null --max-time 1 "http://127.0.0.1:$port/readyz"
}

start_authority() {
  : >"$state/authority.log"
  "$root/tools/authority/authority.sh" "$state/authority" "$AUTH_PORT" zuvo://localhost \
    >>"$state/authority.log" 2>&1 &
  record authority $! authority.sh
  wait_for "the token authority" 60 authority grep -q '^authority: ready' "$state/authority.log"
}

# ---- commands ------------------------------------------------------------

on_failed_start() {
  local status=$?
  [ $status -eq 0 ] && return
  echo "cluster: the start failed; stopping what started" >&2
  down_all || true
  exit "$status"
}

up() {
  [ -x "$service" ] || { echo "cluster: $service is missing; run make build first" >&2; exit 1; }
  # Read the whole usage first: grep -q leaving early would break the pipe
  # under pipefail and fail the check at random.
  local usage
  usage=$("$service" --help 2>&1 || true)
  if [[ "$usage" == *'postgresql://'* ]]; then :; else
    echo "cluster: $service cannot use a PostgreSQL database; build a service that can" >&2
    exit 1
  fi
  prepare_state
  if still_running up; then
    echo "cluster: one already runs on $state (PID $(recorded_pid up)); stop it with: make cluster-stop" >&2
    exit 1
  fi
  choose_ports
  record up $$ cluster.sh
  trap 'echo "cluster: stopping"; down_all; exit 0' INT TERM
  trap on_failed_start EXIT

  start_authority
  echo "cluster: token authority on http://127.0.0.1:$AUTH_PORT/api/oidc"
  start_etcd
  echo "cluster: etcd on 127.0.0.1:$ETCD_PORT"
  start_node pg1
  start_node pg2
  start_haproxy
  wait_for "a primary" "$start_limit" pg1 primary_node
  wait_for "the synchronous standby" "$start_limit" pg1 cluster_whole
  echo "cluster: PostgreSQL primary $(primary_node), synchronous standby streaming (through 127.0.0.1:$PG_FRONT_PORT)"
  wait_for "the primary behind HAProxy" 30 haproxy as_superuser -c 'SELECT 1'
  prepare_database
  start_instance 1
  start_instance 2
  echo "cluster: instances on 127.0.0.1:$INSTANCE1_PORT and 127.0.0.1:$INSTANCE2_PORT"
  echo "http://127.0.0.1:$HTTP_PORT" >"$state/address"
  echo "cluster: ready: the desk's address is http://127.0.0.1:$HTTP_PORT (state: $state; Ctrl+C stops it all)"
  while :; do
    sleep 1 &
    wait $! || true
  done
}

status() {
  load_ports
  local name
  for f in "$state"/pids/*.pid; do
    [ -e "$f" ] || continue
    name=$(basename "$f" .pid)
    if still_running "$name"; then echo "$name: running (PID $(recorded_pid "$name"))"; else echo "$name: stopped"; fi
  done
  echo "primary: $(primary_node || echo none)"
  if cluster_whole; then echo "replication: synchronous standby streaming"; else echo "replication: not whole"; fi
}

down_all() {
  trap - INT TERM EXIT
  local order=(collections-1 collections-2 haproxy pg1 pg2 etcd authority)
  local name
  for name in "${order[@]}"; do stop_recorded "$name" 40; done
  # Patroni leaves its postmaster running on its own when Patroni is killed;
  # the data folder names it.
  for name in pg1 pg2; do stop_postmaster "$state/$name/data"; done
  if [ "$(recorded_pid up)" != "$$" ]; then stop_recorded up 10; fi
  verify_stopped "${order[@]}"
}

main() {
  [ $# -ge 1 ] || usage
  case $1 in
    up) up ;;
    down)
      [ -d "$state/pids" ] || { echo "cluster: nothing recorded in $state"; exit 0; }
      state=$(cd "$state" && pwd)
      down_all
      ;;
    status) state=$(cd "$state" && pwd); status ;;
    start-node)
      [ $# -eq 2 ] || usage
      state=$(cd "$state" && pwd); load_ports; start_node "$2"
      ;;
    start-instance)
      [ $# -eq 2 ] || usage
      state=$(cd "$state" && pwd); load_ports; start_instance "$2"
      ;;
    *) usage ;;
  esac
}

main "$@"
