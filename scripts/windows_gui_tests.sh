#!/usr/bin/env bash
# The window for Windows, run under Wine on a virtual X display (Xvfb), checked against the
# Linux build: the caption, the start-up listing byte for byte, the controls' places and
# sizes, a picture of the window, a typed corner frequency that redraws, and a clean close.
# Needs the static MinGW Qt of scripts/windows_gui.sh in its cache folder; without it the
# check is skipped (it never builds that Qt: that takes half an hour), as it is with
# SONTEVA_SKIP_WINDOWS_GUI=1.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows_qt.sh

if [ "${SONTEVA_SKIP_WINDOWS_GUI:-0}" = 1 ]; then
  echo "windows window: SKIPPED (SONTEVA_SKIP_WINDOWS_GUI=1)"
  exit 0
fi
if ! sonteva_qt_ready; then
  echo "windows window: SKIPPED - no static MinGW Qt in $sonteva_qt_cache" \
    "(scripts/windows_gui.sh builds it once, about 30 minutes)"
  exit 0
fi

log=$(mktemp)
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -n "${wineserver:-}" ]; then "$wineserver" -k 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$log" "$tmp"
}
trap cleanup EXIT

# sonteva.exe and the snapshot tool (seconds with the cached Qt), and the Linux snapshot tool.
if ! scripts/windows_gui.sh >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "windows window: the cross-build failed (see above)"
  exit 1
fi
linux_exe=$PWD/build/test/app/sonteva-snapshot
if ! { [ -f build/test/CMakeCache.txt ] || cmake --preset test; } >"$log" 2>&1 ||
   ! cmake --build --preset test -j "$(nproc 2>/dev/null || echo 2)" --target sonteva-snapshot >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "windows window: the Linux snapshot tool did not build (see above)"
  exit 1
fi
exe_dir=$PWD/build/windows-gui/app

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || true
[ -n "$wine" ] || wine=$(command -v wine || true)
[ -n "$wine" ] || { echo "windows window: wine64 not found (Debian package wine64)"; exit 1; }
wineserver=$(command -v wineserver64 || command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64

# A virtual screen of its own.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "windows window: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$tmp/display")"
unset WAYLAND_DISPLAY

# A Wine prefix of our own under build/, no prompts for Mono or Gecko, no Wine chatter. Its
# fonts: Wine has none of the Windows faces the window asks for (nor Tahoma, Qt's default
# there), so each is replaced by the face the Linux build uses for it, metric-compatible
# where one exists (Liberation for Arial and Courier New).
export WINEPREFIX="$PWD/build/wine-gui-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
fonts_reg=$tmp/fonts.reg
cat >"$fonts_reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Tahoma"="Liberation Sans"
"MS Sans Serif"="Liberation Sans"
"Microsoft Sans Serif"="Liberation Sans"
"Arial"="Liberation Sans"
"Symbol"="Liberation Sans"
"Webdings"="DejaVu Sans"
"Verdana"="DejaVu Sans"
"Courier New"="Liberation Mono"
"Times New Roman"="Liberation Serif"
REG
fonts_key=$(sha256sum "$fonts_reg" | cut -c1-12)
if [ ! -f "$WINEPREFIX/.fonts-$fonts_key" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  cp "$fonts_reg" "$WINEPREFIX/fonts.reg"
  (cd "$WINEPREFIX" && "$wine" regedit /S fonts.reg >/dev/null 2>&1)
  "$wineserver" -w 2>/dev/null || true
  touch "$WINEPREFIX/.fonts-$fonts_key"
fi

out=build/windows-gui/smoke
rm -rf "$out"
mkdir -p "$out"
passed=0
failed=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "windows window: FAILED: $what"
  fi
}
# Runs the Windows snapshot tool in $out (plain file names, no path translation).
win_snapshot() { (cd "$out" && timeout 300 "$wine" "$exe_dir/sonteva-snapshot.exe" "$@" </dev/null); }
linux_snapshot() { (cd "$out" && QT_QPA_PLATFORM=offscreen timeout 120 "$linux_exe" "$@"); }
crlf() { tr -d '\r'; }

# Start-up, as on Linux.
status=0
win_snapshot windows.png --listing=windows.txt --geometry=windows-geometry.txt --info \
  >"$out/windows-info.txt" 2>&1 || status=$?
check "the snapshot tool ran (exit $status)" [ "$status" = 0 ]
crlf <"$out/windows-info.txt" >"$out/windows-info.log"
check "caption" grep -qxF "caption: Sonteva - Multistage - V0.8" "$out/windows-info.log"
check "caption held by Windows" grep -qxF "native caption: Sonteva - Multistage - V0.8" \
  "$out/windows-info.log"
linux_snapshot linux.png --listing=linux.txt --geometry=linux-geometry.txt \
  --compare-with=windows.png >"$out/compare.log" 2>&1 || true
check "start-up listing equals the Linux one byte for byte" cmp -s "$out/linux.txt" "$out/windows.txt"
# GDI measures some texts a pixel wider or narrower than FreeType: a label that centres its
# text may sit one pixel off. Every control must be there, shown alike, within one pixel.
same_places() {
  [ "$(wc -l <"$1")" = "$(wc -l <"$2")" ] || { echo "not the same controls"; return 1; }
  paste -d ' ' "$1" "$2" | awk '{
      off = $1 != $7 || $6 != $12
      for (i = 2; i <= 5; ++i) if (($i - $(i + 6)) > 1 || ($(i + 6) - $i) > 1) off = 1
      if (off) { print "Linux: " $1, $2, $3, $4, $5, $6 "  Windows: " $7, $8, $9, $10, $11, $12; bad = 1 }
    } END { exit bad }'
}
check "every control at the place and size it has on Linux (within a pixel)" \
  same_places "$out/linux-geometry.txt" "$out/windows-geometry.txt"
if ! cmp -s "$out/linux-geometry.txt" "$out/windows-geometry.txt"; then
  echo "windows window: controls placed a pixel apart from Linux:"
  diff "$out/linux-geometry.txt" "$out/windows-geometry.txt" | sed -n 's/^> /  /p' || true
fi
check "picture of the same size as on Linux" grep -qE '^size: ([0-9]+x[0-9]+), other: \1$' "$out/compare.log"
# Text is drawn by GDI on Windows and by FreeType on Linux: glyph edges differ (about 3.3 % of
# the window's pixels, all of them on text), the rest not.
share=$(sed -n 's/^differing pixels: \([0-9.]*\) %$/\1/p' "$out/compare.log")
echo "windows window: pixels differing from the Linux picture: ${share:-?} %"
check "picture like the Linux one (under 5 % of pixels differ)" \
  awk -v s="${share:-100}" 'BEGIN { exit !(s < 5) }'

# A corner frequency typed key by key redraws: the listing and the plot change, as on Linux.
status=0
win_snapshot windows-fc.png --listing=windows-fc.txt --compare-with=windows.png fc=2000 \
  >"$out/windows-fc.log" 2>&1 || status=$?
check "typing a corner frequency (exit $status)" [ "$status" = 0 ]
linux_snapshot linux-fc.png --listing=linux-fc.txt fc=2000 >/dev/null 2>&1 || true
check "typed corner frequency: new listing" bash -c "! cmp -s '$out/windows.txt' '$out/windows-fc.txt'"
check "typed corner frequency: listing equals the Linux one" cmp -s "$out/linux-fc.txt" "$out/windows-fc.txt"
redrawn=$(crlf <"$out/windows-fc.log" | sed -n 's/^differing pixels: \([0-9.]*\) %$/\1/p')
check "typed corner frequency: plot redrawn (${redrawn:-?} % of pixels changed)" \
  awk -v s="${redrawn:-0}" 'BEGIN { exit !(s > 0.5) }'

# sonteva.exe itself: starts, shows its window, and ends with exit code 0 when the window is
# closed (app.exec() returns only then). taskkill without /f posts WM_CLOSE to the process's
# top-level windows, as the close button does; one sent before the window exists is lost, so
# it is sent again until the program ends. With xwininfo (x11-utils) at hand, the caption on the
# X display is checked too.
"$wine" "$exe_dir/sonteva.exe" </dev/null >"$out/sonteva.log" 2>&1 &
app_pid=$!
if command -v xwininfo >/dev/null; then
  shown=0
  for _ in $(seq 1 120); do
    sleep 1
    if xwininfo -root -tree 2>/dev/null | grep -qF '"Sonteva - Multistage - V0.8": ("sonteva.exe"'; then
      shown=1
      break
    fi
    kill -0 "$app_pid" 2>/dev/null || break
  done
  check "sonteva.exe shows its window with the caption on the X display" [ "$shown" = 1 ]
fi
sleep 5
check "sonteva.exe still running after its start" kill -0 "$app_pid"
for _ in $(seq 1 24); do
  kill -0 "$app_pid" 2>/dev/null || break
  "$wine" taskkill /im sonteva.exe >/dev/null 2>&1 || true
  for _ in 1 2 3 4 5; do kill -0 "$app_pid" 2>/dev/null || break; sleep 1; done
done
status=0
if kill -0 "$app_pid" 2>/dev/null; then
  "$wine" taskkill /f /im sonteva.exe >/dev/null 2>&1 || true
  wait "$app_pid" 2>/dev/null || true
  status="still running two minutes after the first close"
else
  wait "$app_pid" 2>/dev/null || status=$?
fi
check "sonteva.exe closed cleanly (exit $status)" [ "$status" = 0 ]

echo "windows window: $passed passed, $failed failed (pictures and logs in $out)"
((failed == 0))
