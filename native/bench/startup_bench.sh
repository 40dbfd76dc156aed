#!/usr/bin/env bash
# Start-up bench of the desk: first paint and PSS of the whole process tree of
# build/bin/zuvo-agent against the floor program, measured side by side in one
# run: the two alternate in every round, each start under a fresh Xvfb, with
# the same WEBKIT_DISABLE_COMPOSITING_MODE=1 (software painting, as on a
# machine without a GPU). Goals: paint at most 1.15x, memory at most 1.10x.
#
# Usage: startup_bench.sh <build dir> [rounds] [marker colour] [marker size]
set -euo pipefail
build=$1 rounds=${2:-5} colour=${3:-155dfc} size=${4:-30}
watch="$build/bench/paint_watch"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export WEBKIT_DISABLE_COMPOSITING_MODE=1

measure() {  # $1 label, $2… program
  local label=$1; shift
  xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$watch" --colour "$colour" --min "$size" --tol "${PAINT_TOL:-8}" --timeout 30 --settle 2 -- "$@" >>"$out/$label" ||
    echo "paint_ms=NA" >>"$out/$label"
}

echo "native-bench: $rounds rounds, marker #$colour ${size}px, first round discarded as warm-up"
for round in $(seq 0 "$rounds"); do
  measure floor "$build/bench/native_bench_floor"
  measure app "$build/bin/zuvo-agent"
  [ "$round" = 0 ] && { : >"$out/floor"; : >"$out/app"; }
done

median() {  # $1 file, $2 field: over the rounds that painted, real numbers only
  { grep -v NA "$1" || true; } | grep -oE "$2=[0-9][0-9.]*" | cut -d= -f2 | sort -n |
    awk '{v[NR]=$1} END {if (NR==0) print "NA"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}
for label in floor app; do
  read -r "${label}_paint" < <(median "$out/$label" paint_ms)
  read -r "${label}_pss" < <(median "$out/$label" pss_settled_kib)
  read -r "${label}_pss0" < <(median "$out/$label" pss_paint_kib)
  read -r "${label}_misses" < <(grep -c "^paint_ms=NA$" "$out/$label" || true)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a=="NA"||b=="NA"||b==0) print "NA"; else printf "%.2f", a/b }'; }
printf '%-22s %14s %16s %18s %7s\n' program "paint ms (med)" "PSS@paint MiB" "PSS settled MiB" misses
for label in floor app; do
  p=${label}_paint s=${label}_pss s0=${label}_pss0 m=${label}_misses
  printf '%-22s %14s %16s %18s %7s\n' "$label" "${!p}" "$(awk -v k="${!s0}" 'BEGIN{printf "%.1f", k/1024}')" \
    "$(awk -v k="${!s}" 'BEGIN{printf "%.1f", k/1024}')" "${!m}"
done
echo "ratio app/floor: first paint $(ratio "$app_paint" "$floor_paint")x (goal <= 1.15)," \
  "memory $(ratio "$app_pss" "$floor_pss")x (goal <= 1.10)"
