#!/usr/bin/env bash
# Checks the desktop integration and the Debian package: the launcher entry and the AppStream
# metadata validate; the package holds both programs, the launcher entry, the icons, the
# metadata and the man page, and its dependencies were found; unpacked into a scratch root, its
# programs run from there (the designer's --help, the window headless).
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
fail() { echo "check_package: $*" >&2; failures=$((failures + 1)); }

desktop-file-validate packaging/sonteva.desktop || fail "the launcher entry does not validate"
appstreamcli validate --no-net packaging/io.github.sonteva.Multistage.metainfo.xml >/dev/null ||
  { appstreamcli validate --no-net packaging/io.github.sonteva.Multistage.metainfo.xml >&2 || true
    fail "the AppStream metadata does not validate"; }

deb=$(scripts/package.sh | tail -n 1)
echo "check_package: $deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/sonteva
  ./usr/bin/sonteva-design
  ./usr/libexec/sonteva/sonteva-snapshot
  ./usr/share/applications/sonteva.desktop
  ./usr/share/metainfo/io.github.sonteva.Multistage.metainfo.xml
  ./usr/share/man/man1/sonteva-design.1.gz
  ./usr/share/icons/hicolor/scalable/apps/sonteva.svg
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/sonteva.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

# dpkg-shlibdeps ran: the window's Qt libraries are named in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends does not name Qt Widgets: $depends"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" packaging/io.github.sonteva.Multistage.metainfo.xml ||
  fail "the AppStream metadata has no release entry for version $version"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

help=$("$root/usr/bin/sonteva-design" --help) || fail "sonteva-design --help failed"
grep -q -- '--format' <<<"$help" || fail "sonteva-design --help does not describe --format"
[ "$("$root/usr/bin/sonteva-design" --version)" = "sonteva-design $version" ] ||
  fail "sonteva-design --version does not say the package version $version"
zcat "$root/usr/share/man/man1/sonteva-design.1.gz" | grep -q -- 'cmsis' ||
  fail "the man page does not carry the --help text"

# The window from the scratch root: the installed snapshot helper draws it off screen, and the
# program itself starts and keeps running until stopped.
shot="$root/window.png"
QT_QPA_PLATFORM=offscreen "$root/usr/libexec/sonteva/sonteva-snapshot" "$shot" >/dev/null 2>&1 ||
  fail "the installed window's headless snapshot failed"
[ "$(head -c 8 "$shot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the headless snapshot is not a PNG"
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$root/usr/bin/sonteva" >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the installed window program ended by itself (status $status)"

if ((failures)); then
  echo "check_package: $failures check(s) failed" >&2
  exit 1
fi
echo "check_package: the launcher entry, the metadata and the package are in order"
