#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and opens the window.
# Without a display it shows the window on a virtual X display, saves a picture of it
# under build/ and says where.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure_deps.sh

# Debian's compiler cache: a second run compiles only what changed.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/app/sonteva
fi

shot="$PWD/build/sonteva-window.png"
echo "No display found: running the window on a virtual X display (Xvfb)."
xvfb-run -a -s "-screen 0 1024x900x24" build/release/app/sonteva-snapshot "$shot"
echo "Saved a picture of the window to $shot"
