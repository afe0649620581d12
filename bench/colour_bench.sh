#!/usr/bin/env bash
# Colour adjustment benchmark: contrast, HSV, HSL, RGB offsets, gamma, sharpen, equalization and
# the frequency filter on the 6000 x 4000 bench photo.
#
# borderlux's time is the step's own time from --timings (without reading and writing), also
# shown as a multiple of one memcpy of the photo's raster measured in the same run
# (bench_core's BM_Memcpy). The peers' nearest operations follow each step, as wall time less a
# baseline command that does the same reading and writing without the operation, and as a
# multiple of borderlux's time (> 1: borderlux is faster; "< noise" where the operation costs
# less than the baseline's own variation):
# - vips: the operation on the photo in vips' own format, less `vips copy`; with
#   VIPS_CONCURRENCY=1 and with vips' default threads;
# - ImageMagick (/usr/bin/convert): the operator on the photo in its MPC cache, output to
#   null:, less the same command without it.
# The peers' operations are near, not equal: -modulate works in HSL, vips sharpen in Lab, and
# the peers' transforms (FFTW) work on the 6000 x 4000 picture itself, where borderlux
# transforms the 8192 x 8192 square it is centred in (grey: one plane; colour: three). The FFT
# peers run forward and inverse, as borderlux does.
# Every command runs once to warm up, then RUNS rounds (default 3); the table shows medians.
# bench_colour (bench/bench_colour.cpp) shows each algorithm alone, on one thread and on the
# default threads, first.
#
# Usage: bench/colour_bench.sh [RUNS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (as cli_bench.sh);
# the work files go to /dev/shm when there is one (bench_workdir).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
IN="$cache/photo-6000x4000.jpg"
require_tools colour_bench vips /usr/bin/convert
bench_workdir colour-bench
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_core bench_colour borderlux-cli --parallel 2 >/dev/null
cli="$build/program/borderlux-cli"
if [ ! -s "$IN" ]; then
    BORDERLUX_BUILD_DIR="$build" BORDERLUX_BENCH_CACHE="$cache" "$root/bench/cli_bench.sh" 0 >/dev/null
fi

"$cli" "$IN" "$work/in.bmp"
vips copy "$IN" "$work/in.v"
/usr/bin/convert "$IN" "$work/in.mpc"

# measure "COMMAND": wall milliseconds of one run ("failed" when it fails).
measure() {
    local t
    t="$(time_once "$1")"
    if [ "$t" = failed ]; then
        echo failed
    else
        awk "BEGIN{printf \"%.1f\", $t * 1000}"
    fi
}
# step_ms "STEPS": the last step's milliseconds from --timings.
step_ms() {
    local name
    name="$(awk '{ for (i = NF; i > 0; --i) if ($i ~ /^--/ && $i !~ /^--(fft-|equalize-on)/) { print $i; exit } }' <<<"$1")"
    # shellcheck disable=SC2086
    "$cli" "$work/in.bmp" --timings $1 "$work/out.bmp" 2>&1 >/dev/null \
        | awk -v s="$name" '$1 == s { print $(NF - 1) }' | tail -n 1
}

v1="VIPS_CONCURRENCY=1 vips"
vin="\"$work/in.v\" \"$work/o.v\""
m="/usr/bin/convert \"$work/in.mpc\""
# The vips FFT pipelines: forward, inverse, back to bytes.
vfft="vips fwfft \"$work/in.v\" \"$work/f.v\" && vips invfft \"$work/f.v\" \"$work/o.v\" --real"
vgrey="vips colourspace \"$work/in.v\" \"$work/g.v\" b-w"
# name|baseline|command; a name starting with "--" is borderlux's step.
entries=(
    "--contrast 30 10||"
    "vips linear 1.3 -20, 1 thread|vips1|$v1 linear $vin 1.3 -20 --uchar"
    "vips linear 1.3 -20|vips|vips linear $vin 1.3 -20 --uchar"
    "convert -brightness-contrast 10x30|magick|$m -brightness-contrast 10x30 null:"
    "--rgb 20 -10 5||"
    "vips linear 1 [20,-10,5], 1 thread|vips1|$v1 linear $vin \"1 1 1\" \"5 -10 20\" --uchar"
    "convert -evaluate add 20|magick|$m -evaluate add 20 null:"
    "--hsv 40 20 10||"
    "--hsl 40 20 10||"
    "convert -modulate 110,120,111|magick|$m -modulate 110,120,111 null:"
    "--gamma 2.0||"
    "vips gamma 2, 1 thread|vips1|$v1 gamma $vin --exponent 2"
    "vips gamma 2|vips|vips gamma $vin --exponent 2"
    "convert -gamma 2|magick|$m -gamma 2 null:"
    "--sharpen 10 4||"
    "--sharpen 10 64||"
    "vips sharpen, 1 thread|vips1|$v1 sharpen $vin"
    "vips sharpen|vips|vips sharpen $vin"
    "convert -unsharp 0x2|magick|$m -unsharp 0x2 null:"
    "--equalize 0 255 0 255 --equalize-on||"
    "vips hist_equal, 1 thread|vips1|$v1 hist_equal $vin"
    "convert -equalize|magick|$m -equalize null:"
    "--fft||"
    "vips b-w fwfft invfft, 1 thread|vips1|$v1 colourspace \"$work/in.v\" \"$work/g.v\" b-w && VIPS_CONCURRENCY=1 vips fwfft \"$work/g.v\" \"$work/f.v\" && VIPS_CONCURRENCY=1 vips invfft \"$work/f.v\" \"$work/o.v\" --real"
    "vips b-w fwfft invfft|vips|$vgrey && vips fwfft \"$work/g.v\" \"$work/f.v\" && vips invfft \"$work/f.v\" \"$work/o.v\" --real"
    "convert -colorspace gray -fft +ift|magick|$m -colorspace gray -fft +ift null:"
    "--fft --fft-color||"
    "vips fwfft invfft (3 bands)|vips|$vfft"
    "convert -fft +ift|magick|$m -fft +ift null:"
)
declare -A baseline=(
    [vips1]="$v1 copy $vin"
    [vips]="vips copy $vin"
    [magick]="$m null:"
)

declare -A wall timings
for ((round = 0; round <= runs; ++round)); do
    for key in "${!baseline[@]}"; do
        w="$(measure "${baseline[$key]}")"
        [ "$round" -gt 0 ] && wall[base-$key]+="$w "
    done
    for i in "${!entries[@]}"; do
        IFS='|' read -r name _ command <<<"${entries[$i]}"
        if [[ "$name" == --* ]]; then
            t="$(step_ms "$name")"
            [ "$round" -gt 0 ] && timings[$i]+="$t "
        else
            w="$(measure "$command")"
            [ "$round" -gt 0 ] && wall[$i]+="$w "
        fi
    done
done

echo "== each algorithm alone (bench_colour; argument: threads, 0 = default)"
"$build/bench/bench_colour" --benchmark_format=csv --benchmark_out="$work/alone.csv" \
    --benchmark_out_format=csv >/dev/null 2>&1
awk -F, '$1 == "name" { for (i = 1; i <= NF; ++i) col[$i] = i
        printf "%-24s %10s %10s %9s %13s\n", "benchmark", "wall ms", "cpu ms", "x memcpy", "cpu x memcpy" }
    $1 ~ /BM_/ { gsub(/"/, "", $1); if ($1 ~ /Memcpy/) m = $3
        c = $(col["\"cpu_x_memcpy\""]); printf "%-24s %10.1f %10.1f %9.2f %13s\n", $1, $3, $4, $3 / m, (c > 0 ? sprintf("%.2f", c) : "-") }' \
    "$work/alone.csv"
echo

memcpy_ms="$("$build/bench/bench_core" --benchmark_filter='BM_Memcpy' --benchmark_format=csv 2>/dev/null \
    | awk -F, '/BM_Memcpy/ { f = $5 == "ms" ? 1 : $5 == "us" ? 1e-3 : $5 == "ns" ? 1e-6 : 1e3; print $3 * f }')"

echo "== on $IN, median of $runs rounds (milliseconds); one memcpy of the raster: $memcpy_ms ms"
printf '%-44s %10s %9s %9s\n' "command" "wall" "x memcpy" "x step"
own=1
for i in "${!entries[@]}"; do
    IFS='|' read -r name key _ <<<"${entries[$i]}"
    if [[ "$name" == --* ]]; then
        # shellcheck disable=SC2086
        own="$(median ${timings[$i]})"
        printf '%-44s %10s %9s\n' "borderlux-cli $name" "$own" \
            "$(awk "BEGIN{printf \"%.2f\", $own / $memcpy_ms}")"
        continue
    fi
    # shellcheck disable=SC2086
    w="$(awk "BEGIN{printf \"%.1f\", $(median ${wall[$i]}) - $(median ${wall[base-$key]})}")"
    # A peer operation cheaper than the noise of starting a process shows as below it.
    if awk "BEGIN{exit !($w <= 0)}"; then
        printf '%-44s %10s %9s %9s\n' "  $name" "< noise" "" "-"
    else
        printf '%-44s %10s %9s %9s\n' "  $name" "$w" "" "$(awk "BEGIN{printf \"%.2f\", $w / $own}")"
    fi
done
echo "Threads: borderlux's steps up to $(nproc) (at most 4; BORDERLUX_THREADS), the peers their"
echo "defaults unless marked. Load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
