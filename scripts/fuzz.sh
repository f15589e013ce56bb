#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target] [target...]   (default 5 seconds, every target).
# Exits non-zero on any finding; the offending input is kept under build/fuzz-artifacts/.
# The corpora under build/fuzz-corpus/ persist, so repeated runs carry on where they stopped.
# Ends with one line per target: executions and coverage points reached.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shift || true
all_targets=(number_text_fuzz design_path_fuzz plot_surface_fuzz)
targets=("$@")
if ((${#targets[@]} == 0)); then targets=("${all_targets[@]}"); fi
scripts/ensure_deps.sh

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}" -j 2 >/dev/null

artifacts=build/fuzz-artifacts
mkdir -p "$artifacts"

# A few texts of the kinds the boxes see, so the number fuzzer starts from the number grammar.
seed_number_texts() {
  local corpus=$1 seed=0
  for t in "3500" " .5" "-1.5E3" "12 kHz" "1 000" " 1.79769313486231E+308" "-2.5E-07" \
           " 4.94065645841247E-324" "  -  2.5x" "1e400" " not finite"; do
    printf '%s' "$t" > "$corpus/seed-$seed"
    seed=$((seed + 1))
  done
}

summary=()
for target in "${targets[@]}"; do
  corpus=build/fuzz-corpus/${target%_fuzz}
  mkdir -p "$corpus"
  max_len=1024
  case $target in
    number_text_fuzz) seed_number_texts "$corpus"; max_len=4096 ;;
    plot_surface_fuzz) export QT_QPA_PLATFORM=offscreen ;;
  esac
  log=build/fuzz-artifacts/$target.log
  echo "== $target, $seconds s"
  status=0
  build/fuzz/fuzz/$target -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
    -len_control=20 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" \
    >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    tail -n 60 "$log"
    echo "$target found a failing input (kept in $artifacts/, full log $log)"
    exit "$status"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  summary+=("$target: $runs runs, $cov coverage points, corpus $(ls "$corpus" | wc -l) inputs")
done
printf 'Done: %s\n' "${summary[@]}"
