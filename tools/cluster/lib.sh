# shellcheck shell=bash
# Process bookkeeping of tools/cluster/cluster.sh and the cluster's tests,
# sourced by both. Every program started is recorded in $state/pids/NAME.pid
# as "PID PROGRAM"; it is stopped by that PID, and only while the process
# under that PID still runs that program (a PID the system gave to another
# program since is left alone).

picked_ports=" "

# A loopback TCP port nothing listens on now, never one picked before by this
# shell.
free_port() {
  local port
  while :; do
    port=$(/usr/bin/python3 -c '
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
    case $picked_ports in *" $port "*) continue ;; esac
    picked_ports+="$port "
    echo "$port"
    return
  done
}

# Records a program just started with "&": its PID runs the shell that
# forked it until the exec, so wait (briefly) for the program's own name.
record() { # NAME PID COMMAND
  local tries=0
  until pid_runs "$2" "$3" || [ $tries -ge 100 ]; do
    sleep 0.02
    tries=$((tries + 1))
  done
  # shellcheck disable=SC2154  # set by whoever sources this file
  echo "$2 $3" >"$state/pids/$1.pid"
}

recorded_pid() { # NAME
  local pid _comm
  read -r pid _comm 2>/dev/null <"$state/pids/$1.pid" || return 1
  echo "$pid"
}

# True while PID runs PROGRAM: its command name, or one word of its command
# line (a script started through env runs as "bash SCRIPT").
pid_runs() { # PID PROGRAM
  local word
  [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ] && return 0
  while IFS= read -r -d '' word; do
    [ "${word##*/}" = "$2" ] && return 0
  done 2>/dev/null <"/proc/$1/cmdline"
  return 1
}

still_running() { # NAME
  local pid comm
  read -r pid comm 2>/dev/null <"$state/pids/$1.pid" || return 1
  pid_runs "$pid" "$comm"
}

# Waits up to LIMIT seconds for COMMAND to succeed, giving up at once when
# the recorded program WATCHED has stopped.
wait_for() { # LABEL LIMIT WATCHED COMMAND...
  local label=$1 limit=$2 watched=$3
  shift 3
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    if ! still_running "$watched"; then
      echo "cluster: $watched stopped while waiting for $label; see the logs in $state" >&2
      return 1
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "cluster: no $label within $limit s; see the logs in $state" >&2
      return 1
    fi
    sleep 0.2
  done
}

# "PID COMMAND" of every descendant of PID.
descendants() { # PID
  local child
  # shellcheck disable=SC2013  # the file is a list of numbers
  for child in $(cat "/proc/$1/task/"*/children 2>/dev/null); do
    echo "$child $(cat "/proc/$child/comm" 2>/dev/null)"
    descendants "$child"
  done
}

stopped_pids=()

# Sends SIGNAL to PID (if it still runs COMMAND) and its descendants, waits
# up to LIMIT seconds for all of them to end, then kills what is left.
stop_pid() { # PID COMMAND SIGNAL LIMIT
  local pid=$1 comm=$2 signal=$3 limit=$4
  pid_runs "$pid" "$comm" || return 0
  local family=("$pid $comm") line
  while read -r line; do [ -n "$line" ] && family+=("$line"); done < <(descendants "$pid")
  kill -"$signal" "$pid" 2>/dev/null || true
  local deadline=$((SECONDS + limit))
  while pid_runs "$pid" "$comm" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  local p c
  for line in "${family[@]}"; do
    read -r p c <<<"$line"
    stopped_pids+=("$p $c")
    # The program's children get a moment to follow it before they are killed.
    local grace=$((SECONDS + 5))
    while pid_runs "$p" "$c" && [ $SECONDS -lt $grace ]; do sleep 0.1; done
    if pid_runs "$p" "$c"; then kill -KILL "$p" 2>/dev/null || true; fi
  done
}

stop_recorded() { # NAME LIMIT
  local pid comm
  read -r pid comm 2>/dev/null <"$state/pids/$1.pid" || return 0
  stop_pid "$pid" "$comm" TERM "$2"
}

# A postmaster that outlived its Patroni, named by its data folder: a fast
# shutdown, then SIGKILL.
stop_postmaster() { # DATA_DIR
  local pid
  pid=$(head -1 "$1/postmaster.pid" 2>/dev/null) || return 0
  [ -n "$pid" ] && stop_pid "$pid" postgres INT 20
}

# Fails, naming them, when any process stopped here still runs.
verify_stopped() {
  local line p c left=()
  sleep 0.2
  for line in "${stopped_pids[@]}"; do
    read -r p c <<<"$line"
    if pid_runs "$p" "$c"; then left+=("$c ($p)"); fi
  done
  if [ ${#left[@]} -gt 0 ]; then
    echo "cluster: still running after the stop: ${left[*]}" >&2
    return 1
  fi
  echo "cluster: stopped ${#stopped_pids[@]} processes; none is left"
}
