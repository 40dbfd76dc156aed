# shellcheck shell=bash disable=SC2034 # status is read by the caller
# The package checks' shared reporting and waiting; sourced, not run.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# wait_for <command> <tenths of a second>: until the command succeeds.
wait_for() {
  for _ in $(seq 1 "$2"); do eval "$1" && return 0; sleep 0.1; done
  return 1
}

# exit_status_of <pid>: waits up to 10 s for the process to end and leaves
# its exit status in $status (124 when it did not end; it is then killed).
exit_status_of() {
  status=124
  if timeout 10 tail -s 0.1 --pid="$1" -f /dev/null; then
    wait "$1"
    status=$?
  else
    kill -KILL "$1" 2>/dev/null
  fi
}
