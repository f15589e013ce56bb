#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the sanitizers, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure_deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# A short bounded run of the number-text fuzzer (clang, libFuzzer); longer runs by hand with
# scripts/fuzz.sh <seconds>.
if ! fuzz_log=$(scripts/fuzz.sh 5 2>&1); then
  printf '%s\n' "$fuzz_log" | tail -n 60
  echo "The number-text fuzzer found a failing input (see above)."
  exit 1
fi
printf '%s\n' "$fuzz_log" | grep -E '^(Done|stat::number_of_executed_units)' || true

cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

# The launcher entry, the metadata and the Debian package, built from the optimised build that
# ./run.sh uses too; the package's programs are run from a scratch root.
scripts/check_package.sh
