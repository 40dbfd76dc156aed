#!/usr/bin/env bash
# The installed Collections service as its unit runs it. There is no running
# systemd here, so the unit's ExecStart line is run the way systemd runs it:
# as the unit's user and group, with the variables of its EnvironmentFile
# expanded ($VAR split at blanks, ${VAR} as one word), its LimitNOFILE and
# UMask, in the state folder systemd would make from StateDirectory.
#
# 1. With the configuration the package installs (on a free port, as the
#    tests share the machine): it listens on loopback only, holds the demo
#    data back, fits its default connection cap under the unit's open-file
#    limit, keeps its database in the state folder, and stops on SIGTERM.
# 2. Configured as an administrator would, in its file under /etc, which a
#    reinstallation of the package then leaves alone: it answers an invoice
#    lookup and a payment, and stops on SIGTERM.
# 3. With the token options (when this service takes them) and the
#    authority's key set in /etc/zuvo-collections: it refuses a request
#    without a token or with one of an unknown key, and the unit's reload
#    makes the running service take in a rotated key set.
#
# Usage: installed_service.sh <service package> <work dir>
# Prints ok/FAIL lines; the exit status is the number of failures.
set -uo pipefail
deb=$1 out=$2
unit=/lib/systemd/system/zuvo-collections.service
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"
setting() { sed -n "/^\[Service\]/,/^\[/s/^$1=//p" "$unit" | tail -1; }
mkdir -p "$out"

user=$(setting User) group=$(setting Group) env_file=$(setting EnvironmentFile)
state=/var/lib/$(setting StateDirectory) nofile=$(setting LimitNOFILE)
for value in user group env_file state nofile; do
  [ -n "${!value}" ] || fail "the unit sets no $value"
done
[ $failures = 0 ] || exit $failures
grep -q '^ZUVO_COLLECTIONS_LISTEN=\(127\.0\.0\.1\|\[::1\]\|localhost\):' "$env_file" &&
  pass "the installed configuration listens on loopback" || fail "listens on: $(grep LISTEN= "$env_file")"

# The state folder as systemd makes it before the first start.
mkdir -p "$state"
chown "$user:$group" "$state"
chmod "$(setting StateDirectoryMode)" "$state"

# The words of ExecStart with the environment file's variables expanded.
exec_words() {
  local -A vars=()
  local name value word
  while IFS='=' read -r name value; do
    [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || continue
    value=${value#\"} value=${value%\"}
    vars[$name]=$value
  done <"$env_file"
  env_words=()
  for name in "${!vars[@]}"; do env_words+=("$name=${vars[$name]}"); done
  words=()
  for word in $(setting ExecStart); do
    if [[ $word =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\}$ ]]; then
      words+=("${vars[${BASH_REMATCH[1]}]-}")
    elif [[ $word =~ ^\$([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
      # shellcheck disable=SC2206 # split at blanks, as systemd does
      words+=(${vars[${BASH_REMATCH[1]}]-})
    else
      words+=("$word")
    fi
  done
}

# start <log>: starts the service; leaves its pid in $pid and its URL in $url.
start() {
  exec_words
  url=""
  prlimit --nofile="$nofile:$nofile" -- setpriv --reuid="$user" --regid="$group" --init-groups -- \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "${env_words[@]}" \
    sh -c "umask $(setting UMask) && exec \"\$@\"" zuvo-collections "${words[@]}" >"$1" 2>&1 &
  pid=$!
  wait_for "grep -qs 'listening on' '$1' || ! kill -0 $pid 2>/dev/null" 300
  url=$(sed -n 's/.*listening on \([^ ]*\) .*/\1/p' "$1")
  [ -n "$url" ] && pass "started: $(grep 'listening on' "$1")" || fail "did not start: $(tail -3 "$1")"
}

# stop <log>: SIGTERM; it must end with 0 within 10 s.
stop() {
  kill -TERM "$pid"
  exit_status_of "$pid"
  [ $status = 0 ] && grep -q stopping "$1" && pass "SIGTERM stops it with 0" ||
    fail "after SIGTERM: status $status, $(tail -2 "$1")"
}

# answer <method> <path> [body]: the status and body in $code and $body;
# with the token in $bearer, if any.
bearer=""
answer() {
  body=$(curl -s --max-time 10 -X "$1" -H 'Content-Type: application/json' ${3:+--data "$3"} \
    ${bearer:+-H "Authorization: Bearer $bearer"} -w '\n%{http_code}' "$url$2")
  code=${body##*$'\n'} body=${body%$'\n'*}
}

# 1. As installed, but on a free port.
sed -i 's/^\(ZUVO_COLLECTIONS_LISTEN=.*\):[0-9]*$/\1:0/' "$env_file"
start "$out/first.log"
if [ -n "$url" ]; then
  [[ $url == http://127.0.0.1:* ]] && pass "it listens on loopback" || fail "it listens on $url"
  grep -q 'at most 4096 connections' "$out/first.log" &&
    pass "LimitNOFILE=$nofile fits the default 4096 connections" || fail "$(grep 'listening on' "$out/first.log")"
  owner=$(ps -o user= -p "$pid")
  [ "$owner" = "$user" ] && pass "it runs as $user" || fail "it runs as '$owner'"
  answer GET /api/invoices/INV-2024-00001
  [ "$code" = 404 ] && pass "no demo data" || fail "demo invoice lookup: $code $body"
  stop "$out/first.log"
fi
files=$(stat -c '%U %n' "$state"/* 2>/dev/null | tr '\n' ' ')
[[ $files == "$user $state/collections.db $user $state/collections.db-lock " ]] &&
  pass "its database and lock are the user's, in $state" || fail "state folder: $files"

# 2. Configured with demo data; the reinstallation keeps the file as edited.
sed -i 's/^ZUVO_COLLECTIONS_OPTIONS=.*/ZUVO_COLLECTIONS_OPTIONS="--seed demo --threads 3"/' "$env_file"
cp "$env_file" "$out/edited.env"
if dpkg -i "$deb" </dev/null >"$out/reinstall.log" 2>&1 && cmp -s "$env_file" "$out/edited.env"; then
  pass "a reinstallation keeps the edited $env_file"
else
  fail "reinstallation: $(tail -3 "$out/reinstall.log"); $(diff "$out/edited.env" "$env_file" | head -4)"
fi
start "$out/second.log"
if [ -n "$url" ]; then
  answer GET /api/invoices/INV-2024-00001
  [ "$code" = 200 ] && [[ $body == *'"id":"INV-2024-00001"'* ]] &&
    pass "it answers an invoice lookup" || fail "lookup: $code $body"
  answer POST /api/transactions \
    '{"invoiceId":"INV-2024-00001","channel":"cash","amount":12.5,"reference":"pkg","agent":"Package Test"}'
  reference=$(sed -n 's/.*"id":"\(TXN-[0-9]*\)".*/\1/p' <<<"$body")
  [ "$code" = 201 ] && [ -n "$reference" ] && pass "it records a payment: $reference" || fail "payment: $code $body"
  answer GET "/api/transactions/$reference"
  [ "$code" = 200 ] && [[ $body == *'"amount":12.5'* ]] && pass "the payment is kept" || fail "reprint: $code $body"
  stop "$out/second.log"
fi

# 3. Behind the bank's token authority, whose keys rotate: the key set in
# /etc/zuvo-collections, readable by the service's group only, is read again
# when the unit's ExecReload signals the running service. Only a service
# that takes the token options can be checked so.
if ! /usr/bin/zuvo-collections --help 2>&1 | grep -q -- '--jwks'; then
  echo "skipped: this zuvo-collections takes no --jwks, so the unit's key reload is not checked"
  exit $failures
fi
# shellcheck source=tokens.sh
. "$(dirname "$0")/tokens.sh"
keys=/etc/zuvo-collections issuer=https://login.package-test.invalid audience=zuvo-collections
install -d -m 750 -g "$group" "$keys"
make_key "$out/old-key" && make_key "$out/new-key"
# put_key_set <key file>...: the set, replaced in one step as an administrator's mv would.
put_key_set() {
  jwks "$@" >"$keys/.jwks.json.new"
  chgrp "$group" "$keys/.jwks.json.new" && chmod 640 "$keys/.jwks.json.new"
  mv "$keys/.jwks.json.new" "$keys/jwks.json"
}
put_key_set "$out/old-key"
options="--seed demo --token-issuer $issuer --token-audience $audience --jwks $keys/jwks.json"
sed -i "s|^ZUVO_COLLECTIONS_OPTIONS=.*|ZUVO_COLLECTIONS_OPTIONS=\"$options\"|" "$env_file"
old_token=$(token "$out/old-key" "$issuer" "$audience") new_token=$(token "$out/new-key" "$issuer" "$audience")
# lookup_with <token>: the status of an invoice lookup with that token.
lookup_with() { bearer=$1 && answer GET /api/invoices/INV-2024-00001 && bearer=""; }
start "$out/third.log"
if [ -n "$url" ]; then
  lookup_with ""
  [ "$code" = 401 ] && pass "a request without a token is refused" || fail "no token: $code $body"
  lookup_with "$old_token"
  [ "$code" = 200 ] && pass "a token signed with the authority's key is let in" || fail "old key: $code $body"
  lookup_with "$new_token"
  [ "$code" = 401 ] && pass "a token of a key not yet in the set is refused" || fail "new key early: $code $body"
  put_key_set "$out/new-key"
  reload=$(setting ExecReload)
  # shellcheck disable=SC2086 # the unit's words, split as systemd splits them
  setpriv --reuid="$user" --regid="$group" --init-groups -- ${reload//\$MAINPID/$pid} ||
    fail "ExecReload ($reload) failed"
  # Up to 10 s for the service to take the new set in (plus one last answer).
  deadline=$((SECONDS + 10))
  until lookup_with "$new_token"; [ "$code" = 200 ] || ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; do
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && [ "$code" = 200 ] &&
    pass "after the unit's reload, the running service lets in a token of the new key" ||
    fail "after reload: $code $body; $(tail -2 "$out/third.log")"
  lookup_with "$old_token"
  [ "$code" = 401 ] && pass "and refuses one of the key taken out of the set" || fail "old key after reload: $code"
  stop "$out/third.log"
fi
rm -rf "$keys"
exit $failures
