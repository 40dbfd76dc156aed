#!/usr/bin/env bash
# The Debian packages of the desk and the service as a bank's IT meets them:
#
# 1. `make package` refuses to build without the release settings
#    (API_BASE_URL, AUTH_TOKEN_URL, AUTH_CLIENT_ID) and names those missing.
# 2. Both are named and versioned after the application, depend on the
#    packages of the libraries they load and carry none of them; lintian
#    finds nothing to report above information; the desktop entry, the
#    AppStream data and the unit pass their validators, the entry and the
#    AppStream data carry the application's id, the icons their sizes, and
#    the unit's sandbox rates "OK" or better.
# 3. Installed here with dpkg: the service's user exists, its options file is
#    a conffile, its unit is enabled and passes systemd-analyze verify; the
#    installed desk (installed_desk.sh) and service (installed_service.sh)
#    work as the desktop and the unit start them.
# 4. Purged: nothing of either package stays but the service's state folder
#    with its database.
#
# Usage: package_test.sh <packages dir> <wm_close> <work dir>
# Needs root. Refuses to run when either package, the state folder or
# /etc/zuvo-collections is already on the machine; removes those folders and
# the system user it made when it ends.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
debs=$(realpath "$1") wm_close=$(realpath "$2") out=$(realpath -m "$3")/check
state=/var/lib/zuvo-collections
# shellcheck source=checks.sh
. "$here/checks.sh"
rm -rf "$out" && mkdir -p "$out"
chmod 755 "$out"

if [ "$(id -u)" != 0 ]; then
  echo "package test: needs root, as it installs the packages on this machine" >&2
  exit 1
fi
for pkg in zuvo-agent zuvo-collections; do
  if dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qv '^not-installed$'; then
    echo "package test: $pkg is already on this machine; purge it first (dpkg --purge $pkg)" >&2
    exit 1
  fi
done
for folder in "$state" /etc/zuvo-collections; do
  if [ -e "$folder" ]; then
    echo "package test: $folder exists; move it away first" >&2
    exit 1
  fi
done
user_existed=$(getent passwd zuvo-collections >/dev/null && echo yes || echo no)
cleanup() {
  dpkg --purge zuvo-agent zuvo-collections >/dev/null 2>&1
  rm -rf "$state" /etc/zuvo-collections
  # What a faulty purge left, so that the next run starts clean.
  [ -f "$out/after.txt" ] && LC_ALL=C comm -13 "$out/before.txt" "$out/after.txt" | grep zuvo | xargs -r rm -f
  # The page man-db formatted when systemd-analyze verify looked for it.
  rm -f /var/cache/man/cat*/zuvo-*
  if [ "$user_existed" = no ]; then
    userdel zuvo-collections 2>/dev/null
    groupdel zuvo-collections 2>/dev/null
  fi
}
trap cleanup EXIT

# 1. No package without the release settings: each case gives some of them
# (a blank value counts as none) and names those the refusal must name. It
# must refuse before building or installing anything.
https_settings=(API_BASE_URL=https://collections.package-test.invalid
  AUTH_TOKEN_URL=https://login.package-test.invalid/oauth2/token AUTH_CLIENT_ID=zuvo-agent)
refusals=(
  "|API_BASE_URL AUTH_TOKEN_URL AUTH_CLIENT_ID"
  "${https_settings[0]} ${https_settings[1]}|AUTH_CLIENT_ID"
  "${https_settings[1]} ${https_settings[2]}|API_BASE_URL"
  "${https_settings[0]} ${https_settings[2]} AUTH_TOKEN_URL=  AUTH_SCOPE=openid|AUTH_TOKEN_URL"
)
case_number=0
for refusal in "${refusals[@]}"; do
  case_number=$((case_number + 1))
  given=${refusal%|*} missing=${refusal#*|} log=$out/refused-$case_number.log
  # Every setting blank (AUTH_TOKEN_URL a space) unless the case gives it.
  # shellcheck disable=SC2086 # the case's settings, one word each
  timeout 120 env -u API_BASE_URL -u AUTH_TOKEN_URL -u AUTH_CLIENT_ID -u AUTH_SCOPE \
    make -C "$root" --no-print-directory package API_BASE_URL= AUTH_TOKEN_URL=' ' AUTH_CLIENT_ID= $given \
    PACKAGE_DIR="$out/refused" RELEASE_DIR="$out/refused-release" >"$log" 2>&1
  status=$?
  named=$(sed -n 's/.*missing: //p' "$log")
  [ $status = 2 ] && [ "$named" = "$missing" ] && [ ! -e "$out/refused" ] && [ ! -e "$out/refused-release" ] &&
    ! grep -q 'make release' "$log" && pass "make package refuses without $missing" ||
    fail "make package ${given:-with no settings}: status $status, $(tail -2 "$log"), $(ls "$out"/refused* 2>&1)"
done

# 2. The packages as files.
app_config=$root/native/src/lib/app_config.cpp
version=$(sed -n 's/^ *config\.appVersion = "\(.*\)";$/\1/p' "$app_config")
app_id=$(sed -n 's/^ *config\.bundleId = "\(.*\)";$/\1/p' "$app_config")
arch=$(dpkg --print-architecture)
desk_deb=$debs/zuvo-agent_${version}_${arch}.deb
service_deb=$debs/zuvo-collections_${version}_${arch}.deb
if [ ! -f "$desk_deb" ] || [ ! -f "$service_deb" ]; then
  fail "no zuvo-agent and zuvo-collections packages of version $version for $arch in $debs: $(ls "$debs")"
  exit 1
fi
for deb in "$desk_deb" "$service_deb"; do
  pkg=$(dpkg-deb -f "$deb" Package)
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] && pass "$pkg is version $version" ||
    fail "$pkg is version $(dpkg-deb -f "$deb" Version)"
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libc6 (>=' <<<"$depends" && ! grep -q -- '-dev' <<<"$depends" &&
    pass "$pkg depends on its libraries' packages" || fail "$pkg depends on: $depends"
  libraries=$(dpkg-deb -c "$deb" | grep -E '\.so(\.|$)|/usr/local/')
  [ -z "$libraries" ] && pass "$pkg carries no library" || fail "$pkg carries: $libraries"
  mkdir -p "$out/root/$pkg" && dpkg-deb -x "$deb" "$out/root/$pkg"
done
grep -q 'libwebkitgtk-6.0' <<<"$(dpkg-deb -f "$desk_deb" Depends)" && pass "the desk depends on WebKitGTK" ||
  fail "the desk's dependencies miss WebKitGTK"

# lintian as an ordinary user, as it asks to be run.
if setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$out" \
  lintian --fail-on error,warning --display-info "$desk_deb" "$service_deb" >"$out/lintian.log" 2>&1; then
  pass "lintian: no error or warning ($(grep -c '^I:' "$out/lintian.log") notes)"
else
  fail "lintian: $(grep -v '^[IN]:' "$out/lintian.log")"
fi

desk=$out/root/zuvo-agent service=$out/root/zuvo-collections
entry=$desk/usr/share/applications/$app_id.desktop
metainfo=$desk/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$entry" >"$out/desktop.log" 2>&1 && pass "desktop-file-validate accepts $app_id.desktop" ||
  fail "desktop-file-validate: $(cat "$out/desktop.log")"
appstreamcli validate --no-net "$metainfo" >"$out/appstream.log" 2>&1 &&
  pass "appstreamcli validate accepts the metainfo" || fail "appstreamcli: $(cat "$out/appstream.log")"
grep -q "<id>$app_id</id>" "$metainfo" && grep -q "<launchable type=\"desktop-id\">$app_id.desktop<" "$metainfo" &&
  pass "the metainfo names the application and launches its entry" || fail "the metainfo's id or launchable"
grep -q '<image>https://screenshots.package-test.invalid/zuvo/desk.png</image>' "$metainfo" &&
  pass "the metainfo shows the screenshot from the address the build was given" ||
  fail "the metainfo lacks the screenshot"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$app_id" ] && pass "the entry's icon is named after the application" || fail "Icon=$icon"
sizes=""
for png in "$desk"/usr/share/icons/hicolor/*/apps/"$icon".png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  side=${folder%%x*} scale=1
  [[ $folder == *@2 ]] && scale=2
  expected="$((side * scale))x$((side * scale))"
  [ "$(identify -format '%wx%h' "$png")" = "$expected" ] || fail "$folder holds a $(identify -format '%wx%h' "$png") icon"
  sizes+="$folder "
done
missing=""
for size in 16x16 32x32 48x48 128x128 128x128@2 256x256 512x512; do
  [[ " $sizes" == *" $size "* ]] || missing+="$size "
done
[ -z "$missing" ] && pass "hicolor icons: $sizes" || fail "no hicolor icons of $missing"
security=$(systemd-analyze security --offline=true "$service/lib/systemd/system/zuvo-collections.service" 2>&1 | tail -1)
[[ $security =~ exposure\ level.*:\ ([0-9.]+)\ (OK|SAFE|PERFECT) ]] &&
  pass "systemd-analyze security: ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}" || fail "systemd-analyze security: $security"

# 3. Installed. What is on the machine before, to compare after the purge:
# everything but the package system's own records, logs and caches.
snapshot() {
  local roots=(/etc /usr /var /opt /srv)
  [ -L /lib ] || roots+=(/lib)
  find "${roots[@]}" -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/log -o -path /var/cache \
    -o -path /var/tmp -o -path /var/backups \) -prune -o -print 2>/dev/null | LC_ALL=C sort
}
snapshot >"$out/before.txt"
if dpkg -i "$desk_deb" "$service_deb" </dev/null >"$out/install.log" 2>&1; then
  pass "dpkg -i installs both packages"
else
  fail "dpkg -i: $(tail -5 "$out/install.log")"
  exit 1
fi
IFS=: read -r _ _ uid _ _ home login < <(getent passwd zuvo-collections)
[ -n "${uid:-}" ] && [ "$uid" -lt 1000 ] && [ "$home" = "$state" ] && [[ $login == */nologin ]] &&
  pass "system user zuvo-collections (uid $uid, home $home, no login)" ||
  fail "user zuvo-collections: $(getent passwd zuvo-collections)"
dpkg-query -W -f='${Conffiles}\n' zuvo-collections | grep -q '^ /etc/default/zuvo-collections ' &&
  pass "/etc/default/zuvo-collections is a conffile" || fail "conffiles: $(dpkg-query -W -f='${Conffiles}' zuvo-collections)"
[ -L /etc/systemd/system/multi-user.target.wants/zuvo-collections.service ] &&
  pass "the unit is enabled" || fail "the unit is not enabled"
systemd-analyze verify /lib/systemd/system/zuvo-collections.service >"$out/verify.log" 2>&1 &&
  pass "systemd-analyze verify accepts the unit" || fail "systemd-analyze verify: $(cat "$out/verify.log")"

"$here/installed_desk.sh" "/usr/share/applications/$app_id.desktop" "$wm_close" "$out/desk"
failures=$((failures + $?))
"$here/installed_service.sh" "$service_deb" "$out/service"
failures=$((failures + $?))

# 4. Purged.
dpkg --purge zuvo-agent zuvo-collections </dev/null >"$out/purge.log" 2>&1 && pass "dpkg --purge removes both" ||
  fail "dpkg --purge: $(tail -5 "$out/purge.log")"
snapshot >"$out/after.txt"
# The tools that add and remove the user keep a backup and a lock beside the
# account files.
account_files='^/etc/(passwd|group|shadow|gshadow)-$|^/etc/\.pwd\.lock$'
left=$(LC_ALL=C comm -13 "$out/before.txt" "$out/after.txt" | grep -Ev "$account_files" | grep -v "^$state\(/\|$\)")
gone=$(LC_ALL=C comm -23 "$out/before.txt" "$out/after.txt")
[ -z "$left$gone" ] && pass "the purge leaves nothing behind but $state" ||
  fail "after the purge, new: ${left:-none}; gone: ${gone:-none}"
[ -f "$state/collections.db" ] && pass "the payments stay in $state" || fail "$state lost its database"

echo "package test: $failures failure(s)"
[ $failures = 0 ]
