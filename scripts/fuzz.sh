#!/usr/bin/env bash
# Builds a libFuzzer target with clang (build/fuzz) and runs it for a bounded time.
# Usage: scripts/fuzz.sh [seconds] [number_text|designer_cli]   (defaults 5, number_text).
# Exits non-zero on any finding; the offending input is kept under build/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
target=${2:-number_text}
scripts/ensure_deps.sh

case "$target" in
  number_text)
    # A few texts of the kinds the boxes see, so the fuzzer starts from the number grammar.
    seeds=("3500" " .5" "-1.5E3" "12 kHz" "1 000" " 1.79769313486231E+308" "-2.5E-07"
           " 4.94065645841247E-324" "  -  2.5x" "1e400" " not finite") ;;
  designer_cli)
    # Argument vectors, NUL between the arguments, so the fuzzer starts from the options.
    seeds=('--fc\00003500' '--prototype\0000Bessel\0000--order\000010' '--response\0000100\00001e3'
           '--format\0000cmsis-q15\0000--type\0000highpass' '--ripple\00005\0000--order\00002'
           '--fc=1e-300' '--response\0000--fs\00008000' '--help' '--version') ;;
  *) echo "Unknown fuzz target: $target (number_text or designer_cli)" >&2; exit 2 ;;
esac

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${target}_fuzz" -j 2 >/dev/null

corpus=build/fuzz-corpus/$target
artifacts=build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
seed=0
for t in "${seeds[@]}"; do
  printf '%b' "$t" > "$corpus/seed-$seed"
  seed=$((seed + 1))
done

build/fuzz/fuzz/"${target}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus"
