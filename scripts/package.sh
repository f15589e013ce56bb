#!/usr/bin/env bash
# Builds the optimised programs (build/release, shared with ./run.sh) and the Debian package of
# them with CPack, then prints where the .deb is (its path alone on the last line).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" >/dev/null
rm -rf build/release/packages
if ! log=$(cd build/release && cpack -G DEB 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi

debs=(build/release/packages/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "CPack did not leave exactly one .deb in build/release/packages" >&2
  exit 1
fi
echo "Built the Debian package; install it with: sudo apt install ./${debs[0]}"
realpath "${debs[0]}"
