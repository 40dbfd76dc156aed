#!/usr/bin/env bash
# Runs each named make target as one test step, keeps going after a failure,
# and closes with one summary line so a failing step never hides the others.
set -u
passed=0 failed=0 failed_steps=()
for step in "$@"; do
  echo "=== $step"
  start=$(date +%s)
  if make --no-print-directory "$step"; then
    passed=$((passed + 1)); echo "=== $step ok ($(( $(date +%s) - start ))s)"
  else
    failed=$((failed + 1)); failed_steps+=("$step"); echo "=== $step FAILED ($(( $(date +%s) - start ))s)"
  fi
done
[ ${#failed_steps[@]} -gt 0 ] && echo "failed steps: ${failed_steps[*]}"
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
