#!/usr/bin/env bash
# Cross-builds everything below the window for 64-bit Windows (preset windows-cli) and runs each
# test program under Wine, headless. Prints "windows: N passed, M failed" (test cases), then
# compares the command-line designer's outputs with the Linux build's when there is one, and
# exits non-zero when a case fails, a program does not finish its run or an output differs.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
build=build/windows-cli

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || true
[ -n "$wine" ] || wine=$(command -v wine || true)
if [ -z "$wine" ]; then
  echo "windows: wine64 not found (Debian package wine64)"
  exit 1
fi
wineserver=$(command -v wineserver64 || command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset windows-cli && cmake --build --preset windows-cli -j "$jobs"; } >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "windows: the cross-build failed (see above)"
  exit 1
fi

# A prefix of our own under build/, no display, no prompts for Mono or Gecko, no Wine chatter.
export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
unset WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi

mapfile -t programs < <(find "$build/tests" -name '*.exe' | sort)
if ((${#programs[@]} == 0)); then
  echo "windows: no test programs were built"
  exit 1
fi

passed=0
failed=0
broken=()
out_dir="$build/wine-logs"
mkdir -p "$out_dir"
for exe in "${programs[@]}"; do
  name=$(basename "$exe" .exe)
  out="$out_dir/$name.txt"
  status=0
  "$wine" "$exe" --gtest_brief=1 >"$out" 2>&1 </dev/null || status=$?
  # gtest's summary: "[  PASSED  ] 18 tests." and "[  FAILED  ] 2 tests, listed below:".
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$out" | tr -d '\r' | tail -n 1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below.*/\1/p' "$out" | tr -d '\r' | tail -n 1)
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
  if ((status != 0)) || [ -z "$p$f" ]; then
    broken+=("$name")
    tr -d '\r' <"$out" | tail -n 40
    # A program that died before its summary counts as one failure.
    if [ -z "$f" ]; then failed=$((failed + 1)); fi
  fi
done
"$wineserver" -w 2>/dev/null || true

echo "windows: $passed passed, $failed failed"
if ((${#broken[@]})); then
  echo "windows: failing programs: ${broken[*]} (logs in $out_dir)"
  exit 1
fi

# The command-line designer against the Linux build of ./test.sh.
if [ -x build/test/app/sonteva-design ]; then
  scripts/compare_windows_cli.sh build/test/app/sonteva-design "$build/app/sonteva-design.exe"
else
  echo "windows: sonteva-design not compared with Linux (no build/test/app/sonteva-design; ./test.sh builds it)"
fi
