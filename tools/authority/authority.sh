#!/usr/bin/env bash
# Runs the demo token authority: a Glewlwyd OpenID Connect server from
# Debian's glewlwyd package, on loopback, holding the demo agent and signing
# ES256 access tokens for the Collections service. It stays in the foreground
# until it is sent SIGTERM or SIGINT, and prints "authority: ready ..." once
# the token endpoint answers.
#
#   tools/authority/authority.sh STATE_DIR PORT ORIGIN
#
# STATE_DIR  its folder: database, signing key, log, and jwks.json, the public
#            key set to give the service's --jwks
# PORT       the loopback port; the issuer is http://127.0.0.1:PORT/api/oidc
# ORIGIN     the web origin allowed to call the token endpoint (zuvo://localhost
#            for the desk window)
#
# ZUVO_AUTHORITY_TOKEN_SECONDS, when set, is how long its access tokens live
# (3600 unless set; tests shorten it to see the desk renew its token).
#
# The first start (or one with another port or origin) sets the authority up
# afresh: a new database from Glewlwyd's own schema, a new signing key, the
# OpenID Connect plugin with the password and refresh grants, the scope
# zuvo-collections, and the demo agent e.kpodo with the password of
# demo-agent.txt. Glewlwyd's built-in administrator is removed once that is
# done, so its well-known default password opens nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ne 3 ]; then
  echo "usage: $0 STATE_DIR PORT ORIGIN" >&2
  exit 2
fi
state=$1 port=$2 origin=$3
case $port in '' | *[!0-9]*) echo "authority: PORT must be a number, not '$port'" >&2; exit 2 ;; esac
token_seconds=${ZUVO_AUTHORITY_TOKEN_SECONDS:-3600}
case $token_seconds in '' | *[!0-9]* | 0) echo "authority: ZUVO_AUTHORITY_TOKEN_SECONDS must be a number of seconds" >&2; exit 2 ;; esac
command -v glewlwyd >/dev/null || { echo "authority: glewlwyd is not installed (apt-get install glewlwyd)" >&2; exit 1; }

mkdir -p "$state"
state=$(cd "$state" && pwd)
base="http://127.0.0.1:$port/api"
issuer="$base/oidc"
# Everything the set-up depends on: a change starts a fresh authority.
stamp="glewlwyd $(glewlwyd --version 2>&1 | head -1) port=$port origin=$origin tokens=${token_seconds}s setup=$(sha256sum "$0" "$here/demo-agent.txt" "$here/plugin-instance.mjs" | sha256sum | cut -c1-16)"

write_config() {
  sed -e "s|@PORT@|$port|g" -e "s|@ORIGIN@|$origin|g" -e "s|@STATE@|$state|g" \
    "$here/glewlwyd.conf.in" >"$state/glewlwyd.conf"
}

wait_until_up() {
  local pid=$1 deadline=$((SECONDS + 30))
  until curl -s -o /dev/null --max-time 1 "$issuer/jwks"; do
    kill -0 "$pid" 2>/dev/null || { echo "authority: glewlwyd stopped; see $state/glewlwyd.log" >&2; return 1; }
    [ $SECONDS -lt $deadline ] || { echo "authority: glewlwyd did not answer on port $port within 30 s" >&2; return 1; }
    sleep 0.1
  done
}

# One call of Glewlwyd's administration API as the set-up's administrator.
admin() {
  local method=$1 path=$2 body=${3:-}
  local status
  status=$(curl -s -o "$state/setup-answer.txt" -w '%{http_code}' -b "$state/setup-cookies" -c "$state/setup-cookies" \
    -X "$method" -H 'Content-Type: application/json' ${body:+--data-binary "$body"} "$base$path")
  if [ "$status" != 200 ]; then
    echo "authority: set-up step $method $path answered $status: $(head -c 300 "$state/setup-answer.txt")" >&2
    return 1
  fi
}

set_up() {
  echo "authority: setting up a new demo authority in $state"
  rm -f "$state"/glewlwyd.db "$state"/signing-keys.json "$state"/jwks.json "$state"/setup-*
  # Glewlwyd's schema, as its package installs it for dbconfig-common.
  sqlite3 "$state/glewlwyd.db" </usr/share/dbconfig-common/data/glewlwyd/install/sqlite3
  node "$here/signing-key.mjs" "$state/signing-keys.json" "$state/jwks.json" >/dev/null
  glewlwyd --config-file="$state/glewlwyd.conf" >/dev/null 2>&1 &
  local pid=$!
  # shellcheck disable=SC2064
  trap "kill $pid 2>/dev/null || true" EXIT
  wait_until_up "$pid"

  # Glewlwyd's schema comes with the administrator admin/password.
  admin POST /auth/ '{"username":"admin","password":"password"}'
  admin POST /mod/plugin/ "$(node "$here/plugin-instance.mjs" "$issuer" "$state/signing-keys.json" "$token_seconds")"
  admin POST /scope/ '{"name":"zuvo-collections","display_name":"Collections","description":"Record and read collections at the hospital collection point","password_required":false,"scheme":{}}'
  local user name password
  IFS=$'\t' read -r user name password <"$here/demo-agent.txt"
  admin POST /user/ "$(node -e 'console.log(JSON.stringify({username:process.argv[1],name:process.argv[2],password:process.argv[3],scope:["zuvo-collections"],enabled:true}))' "$user" "$name" "$password")"
  admin DELETE /user/admin
  rm -f "$state"/setup-*

  kill "$pid"
  wait "$pid" 2>/dev/null || true
  trap - EXIT
  echo "$stamp" >"$state/setup-stamp"
}

write_config
if [ ! -f "$state/glewlwyd.db" ] || [ "$(cat "$state/setup-stamp" 2>/dev/null)" != "$stamp" ]; then
  set_up
fi
glewlwyd --config-file="$state/glewlwyd.conf" >/dev/null 2>&1 &
server=$!
trap 'kill -TERM $server 2>/dev/null || true' TERM INT
wait_until_up "$server"
echo "authority: ready: issuer $issuer, token endpoint $issuer/token, keys $state/jwks.json"
status=0
wait "$server" || status=$?
# A stop asked for by a signal is a normal end.
wait "$server" 2>/dev/null || true
exit $((status > 128 ? 0 : status))
