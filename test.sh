#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the sanitizers, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure_deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"
