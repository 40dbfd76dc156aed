#!/usr/bin/env bash
# Bench of the reference Collections service on loopback: wrk against the
# service and, in the same run, against nginx serving the same bytes; then the
# bare durable SQLite commit rate on the same disk as the ceiling for payments.
#
#   collections/bench/run-bench.sh [BUILD_DIR]      (make bench runs it)
#
# Scenarios (2 wrk threads, 32 connections, DURATION seconds after a WARMUP):
# one invoice by id (rotating over 900), the day's list of 5,000 payments, a
# CORS preflight, a payment, and a payment under a fresh idempotency key
# (service only). Goals: reads at least half of nginx's rate, p99 under 5 ms,
# payments at least half the bare commit rate, and the key costing at most a
# tenth of the payment rate.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
bin=$build/bin
DURATION=${DURATION:-8}
WARMUP=${WARMUP:-2}
LIST_SIZE=5000

for tool in wrk nginx curl; do
  command -v "$tool" >/dev/null || { echo "collections-bench: $tool is missing (make deps)" >&2; exit 1; }
done

# Under the build directory: the same disk as the project, never a tmpfs.
work=$(mktemp -d "$build/collections-bench.XXXXXX")
chmod 755 "$work"  # nginx workers run as nobody and must read the static files
service_pid= nginx_pid=
cleanup() {
  [ -n "$service_pid" ] && kill -TERM "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

bench_name=collections-bench
# shellcheck source=bench-lib.sh
. "$here/bench-lib.sh"

echo "collections-bench: building a database with $LIST_SIZE payments of today"
"$bin/collections-bench-fill" "$work/collections.db" "$LIST_SIZE"

service_port=$(free_port)
"$bin/zuvo-collections" --listen "127.0.0.1:$service_port" --database "$work/collections.db" \
  >"$work/service.log" 2>&1 &
service_pid=$!
service=http://127.0.0.1:$service_port
wait_for "$service/api/summary"

# The same bytes for nginx: each invoice and the list as the service answered them.
mkdir -p "$work/static/api/invoices"
{
  for n in $(seq 1 900); do
    id=$(printf 'INV-2024-%05d' "$n")
    echo "url = \"$service/api/invoices/$id\""
    echo "output = \"$work/static/api/invoices/$id\""
  done
  echo "url = \"$service/api/transactions\""
  echo "output = \"$work/static/api/transactions\""
} >"$work/curl.cfg"
curl -s -H 'Origin: zuvo://localhost' -K "$work/curl.cfg"
list_bytes=$(stat -c %s "$work/static/api/transactions")
invoice_bytes=$(stat -c %s "$work/static/api/invoices/INV-2024-00847")

nginx_port=$(free_port)
mkdir -p "$work/nginx-body"
sed -e "s|@WORK@|$work|g" -e "s|@PORT@|$nginx_port|g" "$here/nginx.conf.in" >"$work/nginx.conf"
nginx -p "$work" -e "$work/nginx-error.log" -c "$work/nginx.conf" &
nginx_pid=$!
nginx_url=http://127.0.0.1:$nginx_port
wait_for "$nginx_url/api/invoices/INV-2024-00001"
cmp -s <(curl -s "$nginx_url/api/transactions") "$work/static/api/transactions" ||
  { echo "collections-bench: nginx does not serve the list's bytes" >&2; exit 1; }

results=$work/results.txt
: >"$results"
# run NAME SERVER URL SCRIPT: one warm-up and one measured wrk run; appends
# "name server req/s p99_ms non2xx" to the results.
run() {
  local name=$1 server=$2 url=$3 script=$4 out=$work/wrk-$1-$2.txt
  timeout $((WARMUP + 20)) wrk -t2 -c32 -d"${WARMUP}s" --timeout 10s -s "$here/wrk/$script" "$url" -- 900 >/dev/null
  timeout $((DURATION + 30)) wrk -t2 -c32 -d"${DURATION}s" --timeout 10s --latency \
    -s "$here/wrk/$script" "$url" -- 900 >"$out"
  awk -v name="$name" -v server="$server" '
    /^Requests\/sec:/ { rps = $2 }
    $1 == "99%" { v = $2
      if (v ~ /us$/) { sub(/us$/, "", v); v = v / 1000 }
      else if (v ~ /ms$/) { sub(/ms$/, "", v) }
      else if (v ~ /s$/) { sub(/s$/, "", v); v = v * 1000 }
      p99 = v }
    /Non-2xx/ { bad += $NF }
    /Socket errors/ { bad += 1 }
    END { printf "%s %s %.0f %.2f %d\n", name, server, rps, p99, bad }' "$out" >>"$results"
}

echo "collections-bench: wrk -t2 -c32, ${WARMUP}s warm-up + ${DURATION}s per run"
for scenario in invoice:get-invoice.lua list:get-transactions.lua preflight:preflight.lua; do
  name=${scenario%%:*} script=${scenario#*:}
  run "$name" service "$service" "$script"
  run "$name" nginx "$nginx_url" "$script"
done
# The two payment scenarios alternate, twice each, and the faster run of each
# counts: their comparison is then not decided by which one a passing load on
# the machine, or the growing database, happened to meet.
for _ in 1 2; do
  run payment service "$service" post-payment.lua
  run keyed service "$service" post-keyed-payment.lua
done

echo "collections-bench: bare durable commits (WAL, synchronous=FULL) in $work"
"$bin/collections-commit-bench" "$work" --benchmark_min_time=3 --benchmark_format=json \
  >"$work/commit.json" 2>/dev/null
commit_rate=$(awk -F': ' '/"items_per_second"/ { gsub(/,/, "", $2); printf "%.0f", $2 }' "$work/commit.json")

# The payments that were not recorded, by the status the service gave them
# (409: the rotation has paid the invoice off, which is the correct answer;
# 200: a payment given again under its key, which the bench never means to send).
refused_payments=$(awk '$2 == "POST" && $3 == "/api/transactions" && $4 != "201" { n[$4]++ }
  END { for (s in n) printf "%s%d x %s", (sep++ ? ", " : ""), n[s], s }' "$work/service.log")

awk -v commit="$commit_rate" -v refused="$refused_payments" -v list_bytes="$list_bytes" -v invoice_bytes="$invoice_bytes" '
  !(($1, $2) in rps) || $3 > rps[$1, $2] { rps[$1, $2] = $3; p99[$1, $2] = $4; bad[$1, $2] = $5 }
  function verdict(ok) { if (ok) { met++; return "met" } missed++; return "MISSED" }
  END {
    printf "\n%-34s %12s %9s %12s %9s %9s  %s\n", "scenario", "service r/s", "p99 ms", "nginx r/s", "p99 ms", "ratio", "goals (reads >= 0.5 x nginx, p99 < 5 ms)"
    split("invoice list preflight", order, " ")
    label["invoice"] = "GET /api/invoices/{id} (" invoice_bytes " B)"
    label["list"] = "GET /api/transactions (" list_bytes " B)"
    label["preflight"] = "OPTIONS preflight"
    for (i = 1; i <= 3; i++) {
      s = order[i]; ratio = rps[s, "service"] / rps[s, "nginx"]
      printf "%-34s %12d %9.2f %12d %9.2f %9.2f  rate %s, p99 %s%s\n", label[s], rps[s, "service"], p99[s, "service"],
        rps[s, "nginx"], p99[s, "nginx"], ratio, verdict(ratio >= 0.5), verdict(p99[s, "service"] < 5),
        (bad[s, "service"] ? ", " bad[s, "service"] " non-2xx/errors" : "")
    }
    pay = rps["payment", "service"]
    printf "%-34s %12d %9.2f %12s %9s %9.2f  rate %s (>= 0.5 x %d bare commits/s), p99 %s%s\n", "POST /api/transactions",
      pay, p99["payment", "service"], "-", "-", pay / commit, verdict(pay >= commit / 2), commit,
      verdict(p99["payment", "service"] < 5), (bad["payment", "service"] ? ", " bad["payment", "service"] " non-2xx/errors" : "")
    keyed = rps["keyed", "service"]
    printf "%-34s %12d %9.2f %12s %9s %9.2f  rate %s (>= 0.9 x payment), p99 %s%s\n", "payment with an idempotency key",
      keyed, p99["keyed", "service"], "-", "-", keyed / pay, verdict(keyed >= 0.9 * pay),
      verdict(p99["keyed", "service"] < 5), (bad["keyed", "service"] ? ", " bad["keyed", "service"] " non-2xx/errors" : "")
    printf "(one bare durable commit takes %.1f ms on this disk: payments queue behind it)\n", 1000 / commit
    if (refused != "") printf "(payments not recorded, warm-up included, by status: %s)\n", refused
    printf "\ngoals: %d met, %d missed\n", met, missed
  }' "$results"
