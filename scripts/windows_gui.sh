#!/usr/bin/env bash
# Builds the window for 64-bit Windows: sonteva.exe, statically linked against a MinGW Qt made
# from Debian's qt6-base source package, and packs it with sonteva-design.exe and a README into
# build/sonteva-<version>-windows-x86_64.zip.
#
# The first run builds that Qt (about 30 minutes on two cores) into
# ${XDG_CACHE_HOME:-~/.cache}/sonteva/; later runs reuse it and take seconds.
#   scripts/windows_gui.sh            Qt when missing, then sonteva.exe and the zip
#   scripts/windows_gui.sh --qt-only  only the Qt
# The Qt build runs at the lowest CPU priority; SONTEVA_QT_JOBS sets its parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
source scripts/windows_qt.sh

qt_only=0
[ "${1:-}" = --qt-only ] && qt_only=1

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# apt-get waits for no lock held by another apt-get or dpkg: try again for up to ten minutes.
apt_retry() {
  local i
  for i in $(seq 1 60); do
    if "$@"; then return 0; fi
    echo "apt-get failed (another apt-get running?), retrying in 10 s" >&2
    sleep 10
  done
  return 1
}

# apt-get source needs a deb-src entry: the machine's own Debian entries, as sources.
ensure_deb_src() {
  if grep -qsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
      /etc/apt/sources.list.d/*.list; then
    return
  fi
  local f tmp
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q 'debian-archive-keyring' "$f" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    "${sudo_cmd[@]}" install -m 644 "$tmp" /etc/apt/sources.list.d/sonteva-deb-src.sources
  elif [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$tmp"
    "${sudo_cmd[@]}" install -m 644 "$tmp" /etc/apt/sources.list.d/sonteva-deb-src.list
  else
    rm -f "$tmp"
    echo "No Debian entry in /etc/apt to copy as a deb-src entry." >&2
    exit 1
  fi
  rm -f "$tmp"
  echo "Added a deb-src entry; updating the package lists."
  apt_retry "${sudo_cmd[@]}" apt-get update -qq
}

build_qt() {
  if [ -z "$sonteva_qt_version" ]; then
    echo "qt6-base-dev-tools is not installed (scripts/ensure_deps.sh installs it)." >&2
    exit 1
  fi
  local src=$sonteva_qt_cache/source build=$sonteva_qt_cache/build
  local jobs=${SONTEVA_QT_JOBS:-$(nproc 2>/dev/null || echo 2)}
  local start=$SECONDS
  mkdir -p "$sonteva_qt_cache"

  local tree
  tree=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' 2>/dev/null | head -n 1 || true)
  if [ -z "$tree" ] || [ ! -f "$src/.unpacked" ]; then
    ensure_deb_src
    rm -rf "$src"
    mkdir -p "$src"
    echo "Fetching Debian's qt6-base $sonteva_qt_version source into $src"
    (cd "$src" && apt_retry apt-get source -qq "qt6-base=$sonteva_qt_version")
    touch "$src/.unpacked"
    tree=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n 1)
  fi

  echo "Configuring the static MinGW Qt in $build"
  mkdir -p "$build"
  nice -n 19 cmake -G Ninja -S "$tree" -B "$build" \
    -DCMAKE_INSTALL_PREFIX="$sonteva_qt_prefix" "${sonteva_qt_flags[@]}"
  echo "Building it ($jobs jobs, lowest priority)"
  nice -n 19 cmake --build "$build" --parallel "$jobs"
  nice -n 19 cmake --install "$build"
  touch "$sonteva_qt_stamp"
  echo "Static MinGW Qt $sonteva_qt_version built in $(((SECONDS - start) / 60)) min: $sonteva_qt_prefix" \
    "($(du -sh "$sonteva_qt_prefix" | cut -f1))"
}

if ! sonteva_qt_ready; then
  # One Qt build at a time per cache folder: a second run waits for the first.
  mkdir -p "$sonteva_qt_cache"
  exec 9>"$sonteva_qt_cache/.lock"
  if ! flock -n 9; then
    echo "Another run is building this Qt; waiting for it ($sonteva_qt_cache)"
    flock 9
  fi
  sonteva_qt_ready || build_qt
  exec 9>&-
fi
echo "Static MinGW Qt: $sonteva_qt_prefix"
[ "$qt_only" = 1 ] && exit 0

# sonteva.exe, the snapshot tool and sonteva-design.exe against that Qt (preset windows-gui).
export SONTEVA_WINDOWS_QT=$sonteva_qt_prefix
jobs=$(nproc 2>/dev/null || echo 2)
build=build/windows-gui
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset windows-gui &&
       cmake --build --preset windows-gui -j "$jobs" --target sonteva sonteva-snapshot sonteva-design
     } >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "The cross-build of sonteva.exe failed (see above)."
  exit 1
fi

version=$(sed -n 's/^project(sonteva VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="sonteva-${version}-windows-x86_64"
stage="$build/package/$name"
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/app/sonteva.exe" "$build/app/sonteva-design.exe" "$stage/"
# Symbols are of no use to its users; without them the programs are far smaller.
x86_64-w64-mingw32-strip "$stage/sonteva.exe" "$stage/sonteva-design.exe"

# CR LF line ends, so that every Windows editor shows the lines.
sed 's/$/\r/' >"$stage/README.txt" <<README
Sonteva Multistage ${version} for Windows (64-bit)

sonteva.exe is the window: it designs a multistage digital IIR filter from an analog
prototype (Bessel, Butterworth, Chebyshev; order 1 to 10; low- or high-pass), splits it into
up to five biquad stages by the bilinear transformation prewarped at the corner frequency,
and shows the amplitude, phase and group delay, the block diagram and the coefficient
listing. Start it with a double click.

sonteva-design.exe is the same designer on the command line, for scripts and builds; every
option is explained by

    sonteva-design.exe --help

Both programs are linked statically (Qt ${sonteva_qt_version%%+*} for the window): nothing to install, no
DLLs beside them. Copy them anywhere and run them.
README

zip="build/$name.zip"
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "../../$name.zip" --format=zip "$name")
echo "Windows package: $zip ($(du -h "$stage/sonteva.exe" | cut -f1) sonteva.exe)"
