#!/usr/bin/env bash
# Cross-builds the command-line designer for 64-bit Windows (preset windows-cli) and packs
# sonteva-design.exe with a short README.txt into build/sonteva-design-<version>-windows-x86_64.zip.
# The .exe is linked statically: it runs on a bare Windows, nothing to install.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
build=build/windows-cli

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset windows-cli && cmake --build --preset windows-cli -j "$jobs" --target sonteva-design; } >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "The cross-build of sonteva-design.exe failed (see above)."
  exit 1
fi

version=$(sed -n 's/^project(sonteva VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="sonteva-design-${version}-windows-x86_64"
stage="$build/package/$name"
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/app/sonteva-design.exe" "$stage/"
# Symbols are of no use to its users; without them the program is half the size.
x86_64-w64-mingw32-strip "$stage/sonteva-design.exe"

# CR LF line ends, so that every Windows editor shows the lines.
sed 's/$/\r/' >"$stage/README.txt" <<EOF
Sonteva Multistage ${version} - the command-line designer for Windows (64-bit)

sonteva-design.exe designs a multistage digital IIR filter from an analog prototype
(Bessel, Butterworth, Chebyshev; order 1 to 10; low- or high-pass), splits it into up to
five biquad stages by the bilinear transformation prewarped at the corner frequency, and
writes the coefficient listing, an export (Python/scipy, C, CMSIS-DSP, CSV, JSON) or the
frequency response.

It is one program with nothing to install: copy it anywhere and run it from a Command
Prompt or PowerShell. Every option is explained by

    sonteva-design.exe --help

For example, a 4th-order Butterworth low-pass at 1 kHz (sample frequency 48 kHz), first as
the coefficient listing, then as q31_t arrays for CMSIS-DSP, written to a file:

    sonteva-design.exe --prototype butterworth --order 4 --fc 1000
    sonteva-design.exe --prototype butterworth --order 4 --fc 1000 --format cmsis-q31 > filter.h
EOF

zip="build/$name.zip"
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "../../$name.zip" --format=zip "$name")
echo "Windows package: $zip"
