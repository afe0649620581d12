#!/usr/bin/env bash
# Effects benchmark: blur, edge detection, grey, wave and lens on the 6000 x 4000 bench photo,
# against the peers' nearest operations measured in the same rounds.
#
# - borderlux: the step's own time from --timings (it includes the prepare step: flattening
#   and the undo snapshot of the photo), and the algorithm alone from bench_effects, on one
#   thread and on the default threads;
# - vips: the operation on the photo in vips' own format, less a plain `vips copy` of it;
#   with VIPS_CONCURRENCY=1 and with vips' default threads;
# - ImageMagick (/usr/bin/convert): the operator on the photo in its MPC cache, output to
#   null:, less the same command without the operator; with one thread and its default.
#   Two operators cannot run on the whole photo: -gaussian-blur 0x10 is a two-dimensional
#   kernel of 61 x 61 samples (about ten minutes), and -canny fails an assertion of the pixel
#   cache at 24 megapixels even with raised limits; both are timed on the top-left 1500 x 1000
#   and multiplied by 16 (marked "x16").
# Every command runs once to warm up, then RUNS rounds (default 3) of all commands; the tables
# show medians, and each peer's time as a multiple of borderlux's step time (> 1: borderlux is
# faster).
#
# Usage: bench/effects_image_bench.sh [RUNS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (as cli_bench.sh).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
IN="$cache/photo-6000x4000.jpg"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-effects-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_effects borderlux-cli --parallel 2 >/dev/null
cli="$build/program/borderlux-cli"
if [ ! -s "$IN" ]; then
    BORDERLUX_BUILD_DIR="$build" BORDERLUX_BENCH_CACHE="$cache" "$root/bench/cli_bench.sh" 0 >/dev/null
fi

# The inputs, decoded once: a BMP for borderlux (read quickly; its time is not counted), vips'
# own format, ImageMagick's pixel cache, and the crop for the two operators that cannot run on
# the whole photo.
"$cli" "$IN" "$work/in.bmp"
vips copy "$IN" "$work/in.v"
/usr/bin/convert "$IN" "$work/in.mpc"
/usr/bin/convert "$IN" -crop 1500x1000+0+0 +repage "$work/crop.mpc"

# step_ms "STEPS": the last step's milliseconds from --timings.
step_ms() {
    local name
    name="$(awk '{ for (i = NF; i > 0; --i) if ($i ~ /^--/) { print $i; exit } }' <<<"$1")"
    # shellcheck disable=SC2086
    "$cli" "$work/in.bmp" --timings $1 "$work/out.bmp" 2>&1 >/dev/null \
        | awk -v s="$name" '$1 == s { print $(NF - 1) }' | tail -n 1
}
# wall_ms "COMMAND": milliseconds of one run.
wall_ms() {
    local t
    t="$(time_once "$1")"
    [ "$t" = failed ] && { echo failed; return; }
    awk "BEGIN{printf \"%.1f\", $t * 1000}"
}

vips1="VIPS_CONCURRENCY=1 vips"
im1="MAGICK_THREAD_LIMIT=1 /usr/bin/convert"
im="/usr/bin/convert"
# name|kind|command: kind "step" (borderlux steps), "vips" (less vips copy), "im" (less the
# bare command), "im16" (the crop, less its bare command, times 16).
entries=(
    "borderlux --blur 1|step|--blur 1"
    "vips gaussblur 1, 1 thread|vips|$vips1 gaussblur \"$work/in.v\" \"$work/o.v\" 1"
    "vips gaussblur 1, default threads|vips|vips gaussblur \"$work/in.v\" \"$work/o.v\" 1"
    "convert -gaussian-blur 0x1, 1 thread|im|$im1 \"$work/in.mpc\" -gaussian-blur 0x1 null:"
    "convert -gaussian-blur 0x1|im|$im \"$work/in.mpc\" -gaussian-blur 0x1 null:"
    "borderlux --blur 10|step|--blur 10"
    "vips gaussblur 10, 1 thread|vips|$vips1 gaussblur \"$work/in.v\" \"$work/o.v\" 10"
    "vips gaussblur 10, default threads|vips|vips gaussblur \"$work/in.v\" \"$work/o.v\" 10"
    "convert -gaussian-blur 0x10 (x16)|im16|$im \"$work/crop.mpc\" -gaussian-blur 0x10 null:"
    "borderlux --edge|step|--edge"
    "vips canny, default threads|vips|vips canny \"$work/in.v\" \"$work/o.v\""
    "vips canny, 1 thread|vips|$vips1 canny \"$work/in.v\" \"$work/o.v\""
    "convert -canny 0x1+10%+30% (x16)|im16|$im \"$work/crop.mpc\" -canny 0x1+10%+30% null:"
    "borderlux --gray|step|--gray"
    "vips colourspace b-w, 1 thread|vips|$vips1 colourspace \"$work/in.v\" \"$work/o.v\" b-w"
    "borderlux --wave 5 5 10|step|--wave 5 5 10"
    "convert -wave 5x10, 1 thread|im|$im1 \"$work/in.mpc\" -wave 5x10 null:"
    "convert -wave 5x10|im|$im \"$work/in.mpc\" -wave 5x10 null:"
    "borderlux --lens 0 0 12000 8000 2|step|--lens 0 0 12000 8000 2"
    "convert -implode 0.5, 1 thread|im|$im1 \"$work/in.mpc\" -implode 0.5 null:"
    "convert -implode 0.5|im|$im \"$work/in.mpc\" -implode 0.5 null:"
)
baselines=(
    "vips|$vips1 copy \"$work/in.v\" \"$work/o.v\""
    "im|$im \"$work/in.mpc\" null:"
    "im16|$im \"$work/crop.mpc\" null:"
)

declare -A times base
for ((round = 0; round <= runs; ++round)); do
    for b in "${baselines[@]}"; do
        t="$(wall_ms "${b#*|}")"
        [ "$round" -gt 0 ] && base[${b%%|*}]+="$t "
    done
    for i in "${!entries[@]}"; do
        IFS='|' read -r _ kind command <<<"${entries[$i]}"
        if [ "$kind" = step ]; then
            t="$(step_ms "$command")"
        else
            t="$(wall_ms "$command")"
        fi
        [ "$round" -gt 0 ] && times[$i]+="$t "
    done
done

echo "== each effect's algorithm alone (bench_effects; argument: threads, 0 = default)"
BORDERLUX_BENCH_PHOTO="$IN" "$build/bench/bench_effects" --benchmark_counters_tabular=true 2>/dev/null \
    | grep -E "^BM_|^Benchmark"
echo
echo "== steps and peers on $IN, median of $runs rounds (ms; peer / borderlux: > 1 is slower)"
printf '%-44s %10s %10s\n' "command" "ms" "x borderlux"
ours=""
for i in "${!entries[@]}"; do
    IFS='|' read -r name kind _ <<<"${entries[$i]}"
    # shellcheck disable=SC2086
    m="$(median ${times[$i]})"
    case "$kind" in
    step) ours="$m" ;;
    vips | im)
        # shellcheck disable=SC2086
        m="$(awk "BEGIN{printf \"%.1f\", $m - $(median ${base[$kind]})}")" ;;
    im16)
        # shellcheck disable=SC2086
        m="$(awk "BEGIN{printf \"%.1f\", 16 * ($m - $(median ${base[im16]}))}")" ;;
    esac
    if [ "$kind" = step ]; then
        printf '%-44s %10s\n' "$name" "$m"
    else
        printf '%-44s %10s %10s\n' "  $name" "$m" "$(awk "BEGIN{printf \"%.2f\", $m / $ours}")"
    fi
done
echo "Load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
