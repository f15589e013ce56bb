#!/usr/bin/env bash
# Runs a window test program on a virtual X screen of the given size under openbox, with a
# margin at the top that stands for a desktop panel: the window manager frames the windows
# and reports the available area without the panel, as a desktop does.
#   run_under_openbox.sh PROGRAM WIDTHxHEIGHT PANEL_HEIGHT SCALE
set -euo pipefail
program=$1 size=$2 panel=$3 scale=$4
command -v openbox >/dev/null || { echo "openbox is missing (scripts/ensure_deps.sh installs it)"; exit 1; }
rc=$(mktemp --suffix=.xml)
trap 'rm -f "$rc"' EXIT
cat >"$rc" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>${panel}</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
XML
export RC="$rc" PROGRAM="$program" SCALE="$scale"
exec xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
  openbox --config-file "$RC" >/dev/null 2>&1 &
  wm=$!
  # The window manager owns the screen once it has set its check window.
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$SCALE" "$PROGRAM"
  status=$?
  kill $wm 2>/dev/null || true
  exit $status'
