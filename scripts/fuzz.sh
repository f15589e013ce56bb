#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target] [target...]   (default 5 seconds, every target;
# targets: number_text, designer_cli, design_path, export, design_document, coefficient_import,
# plot_surface).
# Exits non-zero on any finding; the offending input is kept under build/fuzz-artifacts/.
# The corpora under build/fuzz-corpus/ persist, so repeated runs carry on where they stopped.
# Ends with one line per target: executions and coverage points reached.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(number_text designer_cli design_path export design_document coefficient_import plot_surface)
fi
for target in "${targets[@]}"; do
  case "$target" in
    number_text | designer_cli | design_path | export | design_document | coefficient_import | \
      plot_surface) ;;
    *) echo "Unknown fuzz target: $target (number_text, designer_cli, design_path, export," \
            "design_document, coefficient_import, plot_surface)" >&2; exit 2 ;;
  esac
done
scripts/ensure_deps.sh

cmake --preset fuzz >/dev/null
# The designer writes this program's own exports and documents as seeds for the readers.
cmake --build --preset fuzz --target "${targets[@]/%/_fuzz}" sonteva-design -j 2 >/dev/null
designer=build/fuzz/app/sonteva-design

# Seeds written by this program: every export of a hand-edited design (headers and all), a
# design document, and each of them with a value replaced by JSON null. $1: the corpus, $2: the
# bytes before each text (the import fuzzer's option byte).
own_seeds() {
  local corpus=$1 prefix=$2 format
  local design=(--prototype butterworth --order 5 --type highpass --fc 1000 --fs 44100)
  for format in scipy c-double c-float cmsis-f32 cmsis-f32-df2t cmsis-q31 cmsis-q31x64 cmsis-q15 \
                csv json design; do
    { printf '%b' "$prefix"; "$designer" "${design[@]}" --format "$format"; } \
      >"$corpus/own-$format"
  done
  # A band design's document and json export, with the band's own fields.
  for format in json design; do
    { printf '%b' "$prefix"; "$designer" --type bandstop --prototype chebyshev --ripple 0.5 \
        --order 3 --fc 45,55 --fs 1000 --format "$format"; } >"$corpus/own-bandstop-$format"
  done
  for format in json design; do
    sed -e '0,/"fc_hz": [^,]*/s//"fc_hz": null/' "$corpus/own-$format" >"$corpus/own-$format-null-fc"
    sed -e '0,/"b": \[/s//"b": [null, /' "$corpus/own-$format" >"$corpus/own-$format-null-cell"
  done
}

artifacts=build/fuzz-artifacts
mkdir -p "$artifacts"

summary=()
for target in "${targets[@]}"; do
  seeds=()
  max_len=1024
  len_control=20
  case "$target" in
    number_text)
      # A few texts of the kinds the boxes see, so the fuzzer starts from the number grammar.
      seeds=("3500" " .5" "-1.5E3" "12 kHz" "1 000" " 1.79769313486231E+308" "-2.5E-07"
             " 4.94065645841247E-324" "  -  2.5x" "1e400" " not finite")
      max_len=4096 ;;
    designer_cli)
      # Argument vectors, NUL between the arguments, so the fuzzer starts from the options.
      seeds=('--fc\00003500' '--prototype\0000Bessel\0000--order\000010' '--response\0000100\00001e3'
             '--format\0000cmsis-q15\0000--type\0000highpass' '--ripple\00005\0000--order\00002'
             '--fc=1e-300' '--response\0000--fs\00008000' '--help' '--version'
             '--type\0000bandpass\0000--fc\0000300,3400\0000--order\00005'
             '--type\0000notch\0000--fc\000050\0000--q\000030\0000--fs\00001000')
      max_len=4096 ;;
    design_document)
      # A saved design and a json export, so the fuzzer starts from the document's fields.
      seeds=("$(cat tests/document/design-v1.json)" "$(cat tests/document/design-v2.json)"
             '{"design": {"prototype": "Bessel", "type": "highpass", "order": 1, "fc_hz": 100, "fs_hz": 8000, "analog_modified": false, "digital_modified": true}, "stages": [{"stage": 1, "analog": {"d": [0, 1, 0], "c": [1, 1, 0]}, "digital": {"b": [1, -1, 0], "a": [1, -0.9, 0]}}]}')
      max_len=16384 ;;
    coefficient_import)
      # One text of each format (the first byte picks the postShift option).
      seeds=('\x01[[0.1, 0.2, 0.1, 1.0, -1.2, 0.5]]'
             '\xff# Sample Rate = 8000 Hz\nstage,b0,b1,b2,a0,a1,a2\n1,0.1,0.2,0.1,1.0,-1.2,0.5\n'
             '\x05q31_t c[5] = {1073741824, (-2147483647 - 1), 1073741824, 1610612736, -805306368};'
             '\xffconst q15_t c[6] = {1638, 0, 3277, 1638, 19661, -8192};\narm_biquad_cascade_df1_init_q15(&S, 1, c, s, 1);'
             '\xfffloat32_t c[5] = {0.1f, 0.2f, 0.1f, 1.2f, -0.5f};'
             '\xffSOS =\n\n  Columns 1 through 4\n\n  1 2 1 1\n\n  Columns 5 through 6\n\n  -1.2 0.5\n\nG =\n\n   1.0e-03 *\n\n  100\n  1000\n'
             '\xffSOS = [1 2 1 1 -1.2 0.5;1 -2 1 1 -1.5 0.75];\nG = [0.1;1];'
             '\xffbiquad1,\nb0=0.1,\nb1=0.2,\nb2=0.1,\na1=1.2,\na2=-0.5,\n'
             '\xffstatic const double sonteva_sos[1][6] = {\n    {0.1, 0.2, 0.1, 1.0, -1.2, 0.5},\n};'
             '\xff1.0e-01 2.0e-01 1.0e-01 1.0e+00 -1.2e+00 5.0e-01\n')
      max_len=8192 ;;
    design_path)
      # Long sessions from the start: inputs of up to 4096 bytes at once (some hundreds of
      # edits), and one seed of as many.
      max_len=4096
      len_control=0 ;;
    plot_surface) export QT_QPA_PLATFORM=offscreen ;;
  esac
  corpus=build/fuzz-corpus/$target
  mkdir -p "$corpus"
  seed=0
  for t in "${seeds[@]}"; do
    printf '%b' "$t" > "$corpus/seed-$seed"
    seed=$((seed + 1))
  done
  case "$target" in
    coefficient_import) own_seeds "$corpus" '\xff' ;;
    design_document) own_seeds "$corpus" '' ;;
    design_path)
      RANDOM=30
      long=""
      for ((i = 0; i < 4096; i++)); do
        printf -v byte '\\x%02x' $((RANDOM % 256))
        long+=$byte
      done
      printf '%b' "$long" >"$corpus/seed-long-session" ;;
  esac
  log=$artifacts/$target.log
  echo "== $target, $seconds s"
  status=0
  build/fuzz/fuzz/"${target}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
    -len_control="$len_control" -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" \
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
