#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs the number-text fuzzer for a
# bounded time. Usage: scripts/fuzz.sh [seconds]   (default 5). Exits non-zero on any finding;
# the offending input is kept under build/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
scripts/ensure_deps.sh

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target number_text_fuzz -j 2 >/dev/null

corpus=build/fuzz-corpus/number_text
artifacts=build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
# A few texts of the kinds the boxes see, so the fuzzer starts from the number grammar.
seed=0
for t in "3500" " .5" "-1.5E3" "12 kHz" "1 000" " 1.79769313486231E+308" "-2.5E-07" \
         " 4.94065645841247E-324" "  -  2.5x" "1e400" " not finite"; do
  printf '%s' "$t" > "$corpus/seed-$seed"
  seed=$((seed + 1))
done

build/fuzz/fuzz/number_text_fuzz -max_total_time="$seconds" -timeout=10 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus"
