#!/usr/bin/env bash
# Runs each named make target as one test step, keeps going after a failure,
# and closes with one summary line so a failing step never hides the others.
#
#   run-tests.sh [--meanwhile TARGET] STEP... [-- STEP...]
#
# With --meanwhile, make TARGET runs in the background at idle priority
# while the steps before "--" run, and the steps after "--" wait for it: the
# trees that only those steps use compile on the core that the browser,
# window and service steps leave idle. Under the idle scheduling class a
# compiler gives up its core the moment a step's process wakes, which a
# plain low nice value does not do at once. Its output goes to
# build/test-meanwhile.log and is shown when it fails; the late steps then
# report the failure of their own build too.
set -u
meanwhile=""
if [ "${1:-}" = --meanwhile ]; then meanwhile=$2; shift 2; fi

meanwhile_pid=""
meanwhile_log=build/test-meanwhile.log
# The background make leads a session of its own, so an interrupted or
# finished run stops the compilers it started too.
stop_meanwhile() { [ -n "$meanwhile_pid" ] && kill -- "-$meanwhile_pid" 2>/dev/null; }
trap stop_meanwhile EXIT
trap 'exit 130' INT TERM
if [ -n "$meanwhile" ]; then
  mkdir -p "$(dirname "$meanwhile_log")"
  echo "=== $meanwhile: in the background, at idle priority (log: $meanwhile_log)"
  setsid chrt --idle 0 nice -n 19 make --no-print-directory "$meanwhile" >"$meanwhile_log" 2>&1 &
  meanwhile_pid=$!
fi

wait_meanwhile() {
  [ -n "$meanwhile_pid" ] || return 0
  local start; start=$(date +%s)
  if wait "$meanwhile_pid"; then
    echo "=== $meanwhile ok (waited $(( $(date +%s) - start ))s)"
  else
    tail -40 "$meanwhile_log"; echo "=== $meanwhile FAILED (log: $meanwhile_log)"
  fi
  meanwhile_pid=""
}

passed=0 failed=0 failed_steps=()
for step in "$@"; do
  if [ "$step" = -- ]; then wait_meanwhile; continue; fi
  echo "=== $step"
  start=$(date +%s)
  if make --no-print-directory "$step"; then
    passed=$((passed + 1)); echo "=== $step ok ($(( $(date +%s) - start ))s)"
  else
    failed=$((failed + 1)); failed_steps+=("$step"); echo "=== $step FAILED ($(( $(date +%s) - start ))s)"
  fi
done
wait_meanwhile
[ ${#failed_steps[@]} -gt 0 ] && echo "failed steps: ${failed_steps[*]}"
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
