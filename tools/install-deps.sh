#!/usr/bin/env bash
# Installs what the project needs and is missing: Debian packages from
# tools/deps/apt-packages.txt, then the npm packages of package-lock.json.
# Safe to run again: it only acts when something is missing or stale.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(grep -v -e '^#' -e '^\s*$' tools/deps/apt-packages.txt)
# One query for all of them: this runs before every build.
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null |
  awk '$1 == "ii" { print $2 }')
missing=()
for pkg in "${wanted[@]}"; do
  [[ " ${installed[*]} " == *" $pkg "* ]] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages need root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The stamp holds the digest of the package files node_modules was installed
# from: a checkout or merge that rewrites them unchanged installs nothing.
if [ -f package-lock.json ]; then
  stamp=node_modules/.install-stamp
  digest=$(cat package.json package-lock.json | sha256sum | cut -d' ' -f1)
  if [ "$(cat "$stamp" 2>/dev/null)" != "$digest" ]; then
    npm ci --no-audit --no-fund --loglevel=error
    echo "$digest" >"$stamp"
  fi
fi
