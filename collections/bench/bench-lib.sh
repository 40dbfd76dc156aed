# What the service's bench scripts share: a free loopback port and a wait for
# a server to answer. The sourcing script sets bench_name for its messages.

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  echo "$bench_name: no free port found" >&2; exit 1
}

wait_for() {  # URL: wait up to 30 s for an answer (a busy machine starts slowly)
  for _ in $(seq 1 300); do
    curl -s -o /dev/null "$1" && return 0
    sleep 0.1
  done
  echo "$bench_name: nothing answers at $1" >&2; exit 1
}
