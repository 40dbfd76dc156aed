#!/usr/bin/env bash
# Bridge bench of the desk: `greet` round trips from the page through the
# real program's bridge against a floor program whose page posts straight to
# a bare script message handler with reply, measured side by side in one run:
# the two alternate in every round, each run under a fresh Xvfb with the same
# WEBKIT_DISABLE_COMPOSITING_MODE=1. Each run warms up, then times round trips
# one at a time (p50, p99), back to back (calls/s) and with many in flight
# (calls/s). Goal: the desk's p50 at most 1.2x the floor's.
#
# Usage: bridge_bench.sh <build dir> [rounds] [calls per run]
set -euo pipefail
build=$1 rounds=${2:-3} calls=${3:-20000}
limit=${BRIDGE_BENCH_TIMEOUT:-240}  # seconds one run may take before it is killed
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export WEBKIT_DISABLE_COMPOSITING_MODE=1
export ZUVO_BRIDGE_BENCH="{\"warmup\":2000,\"sequential\":$calls,\"pipelined\":$calls,\"inFlight\":64}"

measure() {  # $1 label, $2 program; appends the run's figures, one line per round, to $out/$1
  local label=$1 program=$2 log="$out/run.log" status=0
  xvfb-run -a -s "-screen 0 1600x1000x24" timeout -k 5 "$limit" "$program" >"$log" 2>"$out/run.err" ||
    status=$?
  if ! grep -q '^DONE' "$log"; then
    echo "bridge-bench: $label did not finish (exit status $status):" \
      "$(cat "$log" "$out/run.err" | grep -v '^\(latency\|sequential\|pipelined\) ' | tail -3 | tr '\n' ' ')" >&2
  fi
  grep '^FAIL' "$log" | sed "s/^/bridge-bench: $label: /" >&2 || true
  # One line per round: p50 p99 back-to-back/s in-flight/s (NA where missing).
  awk '
    { for (i = 2; i <= NF; i++) { split($i, kv, "="); f[$1 "." kv[1]] = kv[2] } }
    END {
      n = split("latency.p50_us latency.p99_us sequential.per_s pipelined.per_s", keys, " ")
      for (i = 1; i <= n; i++) printf "%s%s", (keys[i] in f ? f[keys[i]] : "NA"), (i < n ? " " : "\n")
    }' "$log" >>"$out/$label"
}

echo "bridge-bench: $rounds rounds of $calls calls each way, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  measure floor "$build/bench/bridge_bench_floor"
  measure desk "$build/bench/bridge_bench_desk"
done

median() {  # $1 file, $2 column: over the rounds that gave that figure
  awk -v c="$2" '$c != "NA" {print $c}' "$1" | sort -g |
    awk '{v[NR]=$1} END {if (NR==0) print "NA"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a=="NA"||b=="NA"||b==0) print "NA"; else printf "%.2f", a/b }'; }

printf '%-8s %10s %10s %18s %24s %8s  %s\n' program "p50 us" "p99 us" "calls/s (1 by 1)" "calls/s (64 in flight)" unfinished \
  "p50 by round"
for label in floor desk; do
  read -r "${label}_p50" < <(median "$out/$label" 1)
  read -r "${label}_p99" < <(median "$out/$label" 2)
  read -r "${label}_seq" < <(median "$out/$label" 3)
  read -r "${label}_pipe" < <(median "$out/$label" 4)
  read -r "${label}_unfinished" < <(grep -c NA "$out/$label" || true)
  p50=${label}_p50 p99=${label}_p99 seq=${label}_seq pipe=${label}_pipe unfinished=${label}_unfinished
  printf '%-8s %10s %10s %18s %24s %8s  %s\n' "$label" "${!p50}" "${!p99}" "${!seq}" "${!pipe}" \
    "${!unfinished}" "$(cut -d' ' -f1 "$out/$label" | paste -sd' ')"
done
p50_ratio=$(ratio "$desk_p50" "$floor_p50")
verdict=$(awk -v r="$p50_ratio" 'BEGIN { if (r=="NA") print "not measured"; else if (r <= 1.2) print "met"; else print "NOT met" }')
[ "$desk_unfinished" = 0 ] || verdict="$verdict; the desk did not finish $desk_unfinished of $rounds rounds"
echo "ratio desk/floor: p50 ${p50_ratio}x (goal <= 1.2: $verdict), p99 $(ratio "$desk_p99" "$floor_p99")x," \
  "calls/s 1 by 1 $(ratio "$desk_seq" "$floor_seq")x, 64 in flight $(ratio "$desk_pipe" "$floor_pipe")x"
echo "bridge-bench: load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
# A floor that gives no figures means the bench itself is broken; a desk that
# does not finish is a finding of the bench, reported above.
[ "$floor_p50" != NA ]
