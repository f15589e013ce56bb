#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the sanitizers, runs every test,
# and prints the time of each stage at the end.
set -euo pipefail
cd "$(dirname "$0")"

# The time of each stage, printed at the end also when a stage fails.
stage_times=()
print_stage_times() {
  [ ${#stage_times[@]} -eq 0 ] && return
  echo "Time of each stage:"
  printf '  %s\n' "${stage_times[@]}"
}
trap print_stage_times EXIT
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  stage_times+=("$(printf '%-34s %5d s' "$name" $((SECONDS - start)))")
}

stage "packages" scripts/ensure_deps.sh

# A compiler cache (Debian's ccache) for every build below, the fuzzers', the cross-build's and
# the package's included: a second run compiles only what changed.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

jobs=$(nproc 2>/dev/null || echo 2)

# A short bounded run of every fuzzer (clang, libFuzzer); longer runs by hand with
# scripts/fuzz.sh <seconds per target>.
fuzz() {
  local fuzz_log
  if ! fuzz_log=$(scripts/fuzz.sh 10 2>&1); then
    printf '%s\n' "$fuzz_log" | tail -n 60
    echo "A fuzzer found a failing input (see above)."
    exit 1
  fi
  printf '%s\n' "$fuzz_log" | grep -E '^Done' || true
}
stage "fuzzers (build and 10 s each)" fuzz

# The randomised user: 4 fixed seeds x 2 500 events (its default when run alone is 1 125 each).
export SONTEVA_RANDOM_USER_EVENTS=${SONTEVA_RANDOM_USER_EVENTS:-2500}

stage "test build" bash -c 'cmake --preset test >/dev/null && cmake --build --preset test -j "$0"' "$jobs"
stage "tests" ctest --preset test -j "$jobs"

# Everything below the window, cross-built for Windows and run under Wine.
stage "Windows cross-build and tests" scripts/windows_tests.sh
# The window for Windows under Wine, when this machine holds the static MinGW Qt that
# scripts/windows_gui.sh builds; otherwise it says that it skipped (no Qt build here).
stage "Windows window tests" scripts/windows_gui_tests.sh

# The launcher entry, the metadata and the Debian package, built from the optimised build that
# ./run.sh uses too; the package's programs are run from a scratch root.
stage "release build and package" scripts/check_package.sh
