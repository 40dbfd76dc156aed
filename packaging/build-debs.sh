#!/usr/bin/env bash
# Builds the Debian packages of the desk and of the Collections service from
# their built programs, with Debian's own tools: each package's files are laid
# out under <work dir>/debian/<package>/, dpkg-shlibdeps finds the packages of
# the libraries the programs load, dpkg-gencontrol writes the control file
# from packaging/debian/control and dpkg-deb builds the archive.
#
#   packaging/build-debs.sh <zuvo-agent> <zuvo-collections> <output dir> <work dir>
#
# ZUVO_SCREENSHOT_URL, when set, is the https address where the desk's
# screenshot (docs/desk.png) is published; the AppStream data then shows it.
#
# The version is the application's own (native/src/lib/app_config.cpp); the
# latest entry of packaging/debian/changelog and the desk's AppStream release
# must name it too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
die() { echo "build-debs: $*" >&2; exit 1; }
[ $# -eq 4 ] || die "usage: build-debs.sh <zuvo-agent> <zuvo-collections> <output dir> <work dir>"
desk_program=$(realpath "$1") service_program=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3") work=$4
[ -x "$desk_program" ] || die "no desk program at $1"
[ -x "$service_program" ] || die "no service program at $2"

config=$root/native/src/lib/app_config.cpp
version=$(sed -n 's/^ *config\.appVersion = "\(.*\)";$/\1/p' "$config")
app_id=$(sed -n 's/^ *config\.bundleId = "\(.*\)";$/\1/p' "$config")
[ -n "$version" ] && [ -n "$app_id" ] || die "cannot read the version and identifier from $config"
logged=$(dpkg-parsechangelog -l "$here/debian/changelog" -SVersion)
[ "$logged" = "$version" ] ||
  die "the application is version $version, the latest entry of packaging/debian/changelog $logged: add an entry"
metainfo=$here/desk/$app_id.metainfo.xml
[ -f "$here/desk/$app_id.desktop" ] && [ -f "$metainfo" ] ||
  die "the desktop entry and metainfo must be named after the application id $app_id"
grep -q "<release version=\"$version\"" "$metainfo" || die "$metainfo has no release $version"
screenshot=${ZUVO_SCREENSHOT_URL:-}
if [ -n "$screenshot" ]; then
  [[ $screenshot =~ ^https://[A-Za-z0-9.-]+(:[0-9]+)?/[A-Za-z0-9._~/%-]*\.png$ ]] ||
    die "ZUVO_SCREENSHOT_URL must be an https address of a PNG picture, not '$screenshot'"
fi
# Reproducible archives: every file dated at the latest changelog entry.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$here/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
arch=$(dpkg --print-architecture)

umask 022
rm -rf "$work"
mkdir -p "$work/debian"
work=$(realpath "$work")
cp "$here/debian/control" "$here/debian/changelog" "$work/debian/"

# put <mode> <source> <path in package>
put() { install -D -m "$1" "$2" "$pkg_root/$3"; }
put_gzipped() { mkdir -p "$(dirname "$pkg_root/$2")"; gzip -9n -c "$1" >"$pkg_root/$2"; chmod 644 "$pkg_root/$2"; }
# The program without its debugging symbols, as Debian ships programs.
put_program() {
  put 755 "$1" "usr/bin/$pkg"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$pkg_root/usr/bin/$pkg"
}
start_package() {
  pkg=$1
  pkg_root=$work/debian/$pkg
  mkdir -p "$pkg_root/DEBIAN"
  put 644 "$here/debian/copyright" "usr/share/doc/$pkg/copyright"
  put_gzipped "$here/debian/changelog" "usr/share/doc/$pkg/changelog.gz"
}
finish_package() {
  (cd "$pkg_root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 md5sum >DEBIAN/md5sums)
  chmod 644 "$pkg_root/DEBIAN/md5sums"
  (cd "$work" &&
    dpkg-shlibdeps -T"debian/$pkg.substvars" "debian/$pkg/usr/bin/$pkg" &&
    dpkg-gencontrol -p"$pkg" -P"debian/$pkg" -T"debian/$pkg.substvars" -v"$version")
  dpkg-deb --root-owner-group -Zxz --build "$pkg_root" "$out/${pkg}_${version}_${arch}.deb" >/dev/null
  echo "build-debs: $out/${pkg}_${version}_${arch}.deb ($(stat -c %s "$out/${pkg}_${version}_${arch}.deb") bytes)"
}

# The desk: the program, its menu entry and icons under the application's id,
# so that the window and the menu show the same icon, and its AppStream data.
start_package zuvo-agent
put_program "$desk_program"
put 644 "$here/desk/$app_id.desktop" "usr/share/applications/$app_id.desktop"
put 644 "$metainfo" "usr/share/metainfo/$app_id.metainfo.xml"
if [ -n "$screenshot" ]; then
  # Software centres fetch the picture from where the bank publishes it.
  sed -i "s|^  <content_rating|  <screenshots>\n    <screenshot type=\"default\">\n      <caption>The desk after three payments: lookup, payment, receipt and the shift's payments</caption>\n      <image>$screenshot</image>\n    </screenshot>\n  </screenshots>\n  <content_rating|" \
    "$pkg_root/usr/share/metainfo/$app_id.metainfo.xml"
fi
"$here/desk/hicolor_icons.py" "$root/native/icons" "$pkg_root/usr/share/icons/hicolor" "$app_id" >/dev/null
put_gzipped "$here/desk/zuvo-agent.1" usr/share/man/man1/zuvo-agent.1.gz
finish_package

# The service: the program, its systemd unit and system user, and its options
# in a configuration file that upgrades leave as the administrator left it.
start_package zuvo-collections
put_program "$service_program"
put 644 "$here/service/zuvo-collections.service" lib/systemd/system/zuvo-collections.service
put 644 "$here/service/zuvo-collections.sysusers" usr/lib/sysusers.d/zuvo-collections.conf
put 644 "$here/service/zuvo-collections.default" etc/default/zuvo-collections
put_gzipped "$here/service/zuvo-collections.8" usr/share/man/man8/zuvo-collections.8.gz
for script in postinst prerm postrm; do
  install -m 755 "$here/debian/zuvo-collections.$script" "$pkg_root/DEBIAN/$script"
done
echo /etc/default/zuvo-collections >"$pkg_root/DEBIAN/conffiles"
chmod 644 "$pkg_root/DEBIAN/conffiles"
finish_package
