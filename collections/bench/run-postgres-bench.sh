#!/usr/bin/env bash
# Bench of the Collections service on PostgreSQL, on loopback: a throwaway
# PostgreSQL 15 cluster (fsync on, under the build directory, so on the
# project's disk), the service through one instance and through two on the
# same database, and pgbench on the same cluster with the same client count
# as the ceiling: select-only (-S) for invoice reads, its TPC-B-like
# transaction for payments.
#
#   collections/bench/run-postgres-bench.sh [BUILD_DIR]     (make bench runs it)
#
# 32 clients throughout (wrk -t2 -c32, or -c16 on each of two instances;
# pgbench -c32 -j2 -M prepared at scale 32), WARMUP then DURATION seconds a
# run. Goals: invoice reads >= 0.5 x pgbench select-only, payments >= 0.5 x
# pgbench TPC-B-like, and two instances not slower than one (>= 0.95 x,
# room for the noise of a shared machine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
bin=$build/bin
pgbin=/usr/lib/postgresql/15/bin
DURATION=${DURATION:-8}
WARMUP=${WARMUP:-2}
CLIENTS=32

for tool in wrk curl "$pgbin/pgbench" "$pgbin/initdb"; do
  command -v "$tool" >/dev/null || { echo "collections-postgres-bench: $tool is missing (make deps)" >&2; exit 1; }
done

work=$(mktemp -d "$build/collections-pg-bench.XXXXXX")
as_postgres=()
if [ "$(id -u)" = 0 ]; then
  chown postgres: "$work"
  as_postgres=(runuser -u postgres --)
fi
pg_pid= pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  if [ -n "$pg_pid" ] && kill -INT "$pg_pid" 2>/dev/null; then
    for _ in $(seq 1 300); do kill -0 "$pg_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

bench_name=collections-postgres-bench
# shellcheck source=bench-lib.sh
. "$here/bench-lib.sh"

echo "collections-postgres-bench: a PostgreSQL 15 cluster in $work"
"${as_postgres[@]}" "$pgbin/initdb" -D "$work/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
  >"$work/initdb.log" 2>&1
pg_port=$(free_port)
"${as_postgres[@]}" "$pgbin/postgres" -D "$work/data" -p "$pg_port" -c listen_addresses=127.0.0.1 \
  -c unix_socket_directories="$work" -c max_connections=200 -c fsync=on >"$work/postgres.log" 2>&1 &
for _ in $(seq 1 300); do
  "$pgbin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" && break
  sleep 0.1
done
# The postmaster itself, not runuser (which passes no signal on), is what the
# cleanup stops.
pg_pid=$(head -1 "$work/data/postmaster.pid")
psql=("$pgbin/psql" -q -h 127.0.0.1 -p "$pg_port" -U postgres -v ON_ERROR_STOP=1)
"${psql[@]}" -d postgres -c "CREATE DATABASE collections" -c "CREATE DATABASE pgbench"
uri="postgresql://postgres@127.0.0.1:$pg_port/collections"

echo "collections-postgres-bench: pgbench -i -s $CLIENTS"
"$pgbin/pgbench" -i -q -s "$CLIENTS" -h 127.0.0.1 -p "$pg_port" -U postgres pgbench >"$work/pgbench-init.log" 2>&1

start_service() {  # prints the URL of a new instance on the database
  local port
  port=$(free_port)
  "$bin/zuvo-collections" --listen "127.0.0.1:$port" --database "$uri" --seed demo \
    >"$work/service-$port.log" 2>&1 &
  pids+=($!)
  wait_for "http://127.0.0.1:$port/api/summary"
  echo "http://127.0.0.1:$port"
}
first=$(start_service)
second=$(start_service)

results=$work/results.txt
: >"$results"
# wrk_rate SCRIPT URL...: one wrk per URL at once, $CLIENTS connections shared
# among them; prints the summed rate and the count of non-2xx answers.
wrk_rate() {
  local script=$1; shift
  local per=$((CLIENTS / $#)) i=0 outs=()
  for url in "$@"; do
    timeout $((WARMUP + 20)) wrk -t2 -c"$per" -d"${WARMUP}s" --timeout 10s -s "$here/wrk/$script" "$url" -- 900 >/dev/null &
  done
  wait
  for url in "$@"; do
    i=$((i + 1)); outs+=("$work/wrk-$script-$i.txt")
    timeout $((DURATION + 30)) wrk -t2 -c"$per" -d"${DURATION}s" --timeout 10s -s "$here/wrk/$script" "$url" -- 900 \
      >"$work/wrk-$script-$i.txt" &
  done
  wait
  awk '/^Requests\/sec:/ { rps += $2 } /Non-2xx/ { bad += $NF } /Socket errors/ { bad += 1 }
    END { printf "%.0f %d\n", rps, bad }' "${outs[@]}"
}
pgbench_rate() {  # pgbench options: prints transactions per second
  "$pgbin/pgbench" -n -c "$CLIENTS" -j 2 -M prepared -T "$WARMUP" -h 127.0.0.1 -p "$pg_port" -U postgres "$@" pgbench >/dev/null 2>&1
  "$pgbin/pgbench" -n -c "$CLIENTS" -j 2 -M prepared -T "$DURATION" -h 127.0.0.1 -p "$pg_port" -U postgres "$@" pgbench 2>/dev/null |
    awk '/^tps = / { printf "%.0f 0\n", $3 }'
}

echo "collections-postgres-bench: ${WARMUP}s warm-up + ${DURATION}s per run, $CLIENTS clients"
echo "select-only $(pgbench_rate -S)" >>"$results"
echo "tpcb $(pgbench_rate)" >>"$results"
echo "invoice-1 $(wrk_rate get-invoice.lua "$first")" >>"$results"
echo "invoice-2 $(wrk_rate get-invoice.lua "$first" "$second")" >>"$results"
echo "payment-1 $(wrk_rate post-payment.lua "$first")" >>"$results"
echo "payment-2 $(wrk_rate post-payment.lua "$first" "$second")" >>"$results"

awk '
  { rps[$1] = $2; bad[$1] = $3 }
  function verdict(ok) { if (ok) { met++; return "met" } missed++; return "MISSED" }
  function row(label, name, base, goal) {
    printf "%-44s %10d %10.2f  %s%s\n", label, rps[name], rps[name] / rps[base], goal,
      (bad[name] ? " (" bad[name] " non-2xx/errors)" : "")
  }
  END {
    printf "\n%-44s %10s %10s  %s\n", "scenario (PostgreSQL, 32 clients)", "r/s or tps", "ratio", "goal"
    printf "%-44s %10d\n", "pgbench -S (select-only)", rps["select-only"]
    printf "%-44s %10d\n", "pgbench (TPC-B-like)", rps["tpcb"]
    row("GET /api/invoices/{id}, one instance", "invoice-1", "select-only", "reads >= 0.5 x select-only: " verdict(rps["invoice-1"] >= 0.5 * rps["select-only"]))
    row("GET /api/invoices/{id}, two instances", "invoice-2", "select-only", "two >= 0.95 x one: " verdict(rps["invoice-2"] >= 0.95 * rps["invoice-1"]))
    row("POST /api/transactions, one instance", "payment-1", "tpcb", "payments >= 0.5 x TPC-B: " verdict(rps["payment-1"] >= 0.5 * rps["tpcb"]))
    row("POST /api/transactions, two instances", "payment-2", "tpcb", "two >= 0.95 x one: " verdict(rps["payment-2"] >= 0.95 * rps["payment-1"]))
    printf "(ratios against pgbench on the same cluster; payments that paid an invoice off answer 409, counted as non-2xx)\n"
    printf "\ngoals: %d met, %d missed\n", met, missed
  }' "$results"
