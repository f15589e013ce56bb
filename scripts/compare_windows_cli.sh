#!/usr/bin/env bash
# Runs the command-line designer of the Linux build and of the Windows build (under Wine) on a
# table of designs, every output of each (listing, every export format, the response), and
# compares the two texts: identical byte for byte, or equal in every number within 1e-13
# relative with the text around the numbers identical. A platform's maths library may round
# the last bit of a logarithm or a tangent differently; more than that is a fault.
#
#   scripts/compare_windows_cli.sh [linux sonteva-design] [windows sonteva-design.exe]
#
# Prints one line "windows: sonteva-design ..." and exits non-zero when any output differs.
set -euo pipefail
cd "$(dirname "$0")/.."

linux=${1:-build/test/app/sonteva-design}
windows=${2:-build/windows-cli/app/sonteva-design.exe}
for program in "$linux" "$windows"; do
  if [ ! -x "$program" ]; then
    echo "windows: $program is missing; build it first"
    exit 1
  fi
done

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || true
[ -n "$wine" ] || wine=$(command -v wine || true)
wineserver=$(command -v wineserver64 || command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
unset WAYLAND_DISPLAY

# Every prototype, both types, orders 1 to 10, odd and even, the one ripple above 3 dB,
# corners near 0 and near Nyquist, and sample frequencies from 1 Hz to 192 kHz; a band-pass, a
# band-stop and a notch. The band-pass is a Chebyshev: the flat top of a Bessel or Butterworth
# band-pass has no one frequency for the target check's passband-peak sine, and a last-bit
# difference of the two maths libraries moves it (the coefficients are the same bits).
designs=(
  ""
  "--prototype butterworth --order 4 --fc 1000"
  "--prototype bessel --type highpass --order 5 --fc 50 --fs 8000"
  "--prototype chebyshev --order 10 --ripple 0.1 --fc 12000 --fs 44100"
  "--prototype chebyshev --order 2 --ripple 6 --type highpass --fc 300"
  "--prototype none --order 3"
  "--prototype butterworth --order 1 --type highpass --fc 20 --fs 192000"
  "--prototype bessel --order 10 --fc 21000 --fs 44100"
  "--prototype chebyshev --order 7 --ripple 1 --fc 0.001 --fs 1"
  "--prototype butterworth --order 9 --type highpass --fc 0.25 --fs 1000"
  "--type bandpass --prototype chebyshev --ripple 0.5 --order 4 --fc 300,3400 --fs 8000"
  "--type bandstop --prototype chebyshev --ripple 0.5 --order 3 --fc 45,55 --fs 1000"
  "--type notch --fc 50 --q 30 --fs 1000"
)
outputs=(listing scipy c-double c-float cmsis-f32 cmsis-f32-df2t cmsis-q31 cmsis-q31x64 cmsis-q15 csv json
         response check)

out=build/windows-cli/compare
rm -rf "$out"
mkdir -p "$out"

# The response is asked at the same decimal frequencies on both (every fifth of the default
# grid, as 17-digit texts that read back to the same doubles): far above Nyquist a change of
# one last bit in f moves the phase of z = exp(j 2 pi f / Fs) by far more than 1e-13. The
# default grid itself, computed by each platform's pow, is compared once.
# shellcheck disable=SC2207
frequencies=($("$linux" --response | tail -n +2 | cut -d, -f1 | sed -n '1~5p'))

# Windows runs go through one batch file, so that Wine starts once.
to_windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
exe=$(to_windows_path "$windows")
batch="$out/run.bat"
: >"$batch"
runs=()
add_run() {  # <name> <arguments...>
  local run=$1
  shift
  runs+=("$run")
  "$linux" "$@" >"$out/$run.linux" 2>&1 || echo "exit $?" >>"$out/$run.linux"
  local target
  target=$(to_windows_path "$out/$run.windows")
  printf '"%s" %s > "%s" 2>&1\r\nif errorlevel 1 echo exit %%errorlevel%% >> "%s"\r\n' \
    "$exe" "$*" "$target" "$target" >>"$batch"
}
for d in "${!designs[@]}"; do
  # Designs are plain words without quotes, so word splitting is what is wanted here.
  # shellcheck disable=SC2206
  design=(${designs[$d]})
  for o in "${outputs[@]}"; do
    if [ "$o" = response ]; then
      add_run "$d-$o" "${design[@]}" --response "${frequencies[@]}"
    elif [ "$o" = check ]; then
      add_run "$d-$o" "${design[@]}" --check
    else
      add_run "$d-$o" "${design[@]}" --format "$o"
    fi
  done
done
add_run grid --response
"$wine" cmd /c "$(to_windows_path "$batch")" >/dev/null 2>&1 || true
"$wineserver" -w 2>/dev/null || true

identical=0
close=0
differing=()
worst_elementwise=0
for run in "${runs[@]}"; do
  if cmp -s "$out/$run.linux" "$out/$run.windows"; then
    identical=$((identical + 1))
    continue
  fi
  # The text between numbers must match exactly. Each number is compared with the largest
  # magnitude in its column (its comma-separated field and place in it) at 1e-13: the
  # norm-wise relative error of a sampled curve. Number by number a relative error says
  # nothing where the value is a small difference of large ones (a gain of -1E-5 dB, a phase
  # near 0 degrees), which is where one last-bit rounding of a logarithm shows most. Gains
  # in dB and phases in degrees are also allowed 1e-13 of the complex response H itself:
  # 20/ln(10) dB and 180/pi degrees per unit of relative change. Prints the largest
  # number-by-number relative difference on success, the first mismatch otherwise.
  if report=$(awk -v limit=1e-13 '
      function abs(x) { return x < 0 ? -x : x }
      function parse(line, key,   fields, f, nf, field, n) {
        n = 0; text[key] = ""
        nf = split(line, fields, ",")
        for (f = 1; f <= nf; ++f) {
          field = fields[f]
          j = 0
          while (match(field, /[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?/)) {
            text[key] = text[key] substr(field, 1, RSTART - 1) "#"
            n += 1
            j += 1
            num[key, n] = substr(field, RSTART, RLENGTH) + 0
            column[key, n] = f SUBSEP j
            if (abs(num[key, n]) > scale[f, j]) scale[f, j] = abs(num[key, n])
            field = substr(field, RSTART + RLENGTH)
          }
          text[key] = text[key] field ","
        }
        count[key] = n
      }
      NR == FNR {
        lines_a = FNR
        if (FNR == 1 && $0 ~ /^f_hz,/) {
          nh = split($0, header, ",")
          for (h = 1; h <= nh; ++h) {
            if (header[h] ~ /_db$/) floor[h, 1] = 8.685889638065037
            if (header[h] ~ /_deg$/) floor[h, 1] = 57.29577951308232
          }
        }
        parse($0, "a" FNR); next
      }
      { lines_b = FNR; parse($0, "b" FNR) }
      END {
        if (lines_a != lines_b) { printf "%d lines against %d\n", lines_a, lines_b; exit 1 }
        worst = 0
        for (l = 1; l <= lines_a; ++l) {
          if (text["a" l] != text["b" l] || count["a" l] != count["b" l]) {
            printf "line %d: the text differs\n", l; exit 1
          }
          for (i = 1; i <= count["a" l]; ++i) {
            x = num["a" l, i]; y = num["b" l, i]
            if (x == y) continue
            c = column["a" l, i]
            allowed = limit * (scale[c] > floor[c] ? scale[c] : floor[c])
            if (abs(x - y) > allowed) {
              printf "line %d: %.17g against %.17g\n", l, x, y; exit 1
            }
            r = abs(x - y) / (abs(x) > abs(y) ? abs(x) : abs(y))
            if (r > worst) worst = r
          }
        }
        printf "%.1e\n", worst
      }
    ' "$out/$run.linux" "$out/$run.windows"); then
    close=$((close + 1))
    worst_elementwise=$(awk -v a="$worst_elementwise" -v b="$report" 'BEGIN { print (b + 0 > a + 0) ? b : a }')
  else
    differing+=("$run: $report")
  fi
done

echo "windows: sonteva-design, ${#runs[@]} outputs of ${#designs[@]} designs against Linux:" \
  "$identical identical, $close equal within 1e-13 of their column's scale" \
  "(number by number up to $worst_elementwise relative), ${#differing[@]} different"
if ((${#differing[@]})); then
  printf '  %s\n' "${differing[@]}"
  echo "  (outputs in $out)"
  exit 1
fi
