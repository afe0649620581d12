#!/usr/bin/env bash
# Effects benchmark: blur, edge detection, grey, wave and lens on the 6000 x 4000 bench photo,
# against the peers' nearest operations measured in the same rounds.
#
# Two comparisons, each peer as a multiple of borderlux (> 1: borderlux is faster):
# - wall time: borderlux's step time from --timings (the step alone, as the window runs it:
#   it includes the prepare step every effect starts with, flattening and the undo snapshot of
#   the photo, shown alone as the step --round 0 0, which changes nothing) against each peer
#   command less a baseline command that does the same reading and writing without the
#   operation;
# - processor time on one thread (user + system), the steadier measure on a machine shared with
#   other work: each borderlux algorithm alone (bench_effects, one thread) against the
#   one-thread peers, less their baselines.
# The peers:
# - vips: the operation on the photo in vips' own format, less `vips copy`; with
#   VIPS_CONCURRENCY=1 and with vips' default threads.
# - ImageMagick (/usr/bin/convert): the operator on the photo in its MPC cache, output to
#   null:, less the same command without it; with one thread and with its default. Two
#   operators cannot run on the whole photo: -gaussian-blur 0x10 is a two-dimensional kernel of
#   61 x 61 samples (about ten minutes), and -canny fails an assertion of the pixel cache at 24
#   megapixels even with raised limits; both are timed on the top-left 1500 x 1000 and
#   multiplied by 16 (marked "x16").
# Every command runs once to warm up, then RUNS rounds (default 3) of all commands; the tables
# show medians.
#
# Usage: bench/effects_image_bench.sh [RUNS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (as cli_bench.sh);
# the work files go to /dev/shm when there is one, so that writing them does not wait for a
# disk.
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
IN="$cache/photo-6000x4000.jpg"
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch="${TMPDIR:-/tmp}"
work="$(mktemp -d "$scratch/borderlux-effects-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_effects borderlux-cli --parallel 2 >/dev/null
cli="$build/program/borderlux-cli"
if [ ! -s "$IN" ]; then
    BORDERLUX_BUILD_DIR="$build" BORDERLUX_BENCH_CACHE="$cache" "$root/bench/cli_bench.sh" 0 >/dev/null
fi

# The inputs, decoded once: a BMP for borderlux, vips' own format, ImageMagick's pixel cache,
# and the crop for the two operators that cannot run on the whole photo.
"$cli" "$IN" "$work/in.bmp"
vips copy "$IN" "$work/in.v"
/usr/bin/convert "$IN" "$work/in.mpc"
/usr/bin/convert "$IN" -crop 1500x1000+0+0 +repage "$work/crop.mpc"

# measure "COMMAND": "wall cpu" in milliseconds of one run ("failed failed" when it fails).
measure() {
    if /usr/bin/time -f "%e %U %S" -o "$work/time" bash -c "$1" >/dev/null 2>&1; then
        awk '{ printf "%.1f %.1f", $1 * 1000, ($2 + $3) * 1000 }' "$work/time"
    else
        echo "failed failed"
    fi
}
# step_ms "STEPS": the last step's milliseconds from --timings.
step_ms() {
    local name
    name="$(awk '{ for (i = NF; i > 0; --i) if ($i ~ /^--/) { print $i; exit } }' <<<"$1")"
    # shellcheck disable=SC2086
    "$cli" "$work/in.bmp" --timings $1 "$work/out.bmp" 2>&1 >/dev/null \
        | awk -v s="$name" '$1 == s { print $(NF - 1) }' | tail -n 1
}

v1="VIPS_CONCURRENCY=1 vips"
vin="\"$work/in.v\" \"$work/o.v\""
m1="MAGICK_THREAD_LIMIT=1 /usr/bin/convert \"$work/in.mpc\""
m="/usr/bin/convert \"$work/in.mpc\""
c16="/usr/bin/convert \"$work/crop.mpc\""
# name|baseline|command|scale; a name starting with "--" is borderlux's step, its baseline
# field naming its algorithm's benchmark.
entries=(
    "--round 0 0|-||1"
    "--blur 1|BM_Blur1/1||1"
    "vips gaussblur 1, 1 thread|vips1|$v1 gaussblur $vin 1|1"
    "vips gaussblur 1, default threads|vips|vips gaussblur $vin 1|1"
    "convert -gaussian-blur 0x1, 1 thread|magick|$m1 -gaussian-blur 0x1 null:|1"
    "convert -gaussian-blur 0x1|magick|$m -gaussian-blur 0x1 null:|1"
    "--blur 10|BM_Blur10/1||1"
    "vips gaussblur 10, 1 thread|vips1|$v1 gaussblur $vin 10|1"
    "vips gaussblur 10, default threads|vips|vips gaussblur $vin 10|1"
    "convert -gaussian-blur 0x10 (x16)|crop|$c16 -gaussian-blur 0x10 null:|16"
    "--edge|BM_EdgeDetect/1/iterations:2||1"
    "vips canny, default threads|vips|vips canny $vin|1"
    "vips canny, 1 thread|vips1|$v1 canny $vin|1"
    "convert -canny 0x1+10%+30% (x16)|crop|$c16 -canny 0x1+10%+30% null:|16"
    "--gray|BM_Gray/1||1"
    "vips colourspace b-w, 1 thread|vips1|$v1 colourspace $vin b-w|1"
    "--wave 5 5 10|BM_Wave/1||1"
    "convert -wave 5x10, 1 thread|magick|$m1 -wave 5x10 null:|1"
    "convert -wave 5x10|magick|$m -wave 5x10 null:|1"
    "--lens 0 0 12000 8000 2|BM_Lens/1/iterations:2||1"
    "convert -implode 0.5, 1 thread|magick|$m1 -implode 0.5 null:|1"
    "convert -implode 0.5|magick|$m -implode 0.5 null:|1"
)
declare -A baseline=(
    [vips1]="$v1 copy $vin"
    [vips]="vips copy $vin"
    [magick]="$m null:"
    [crop]="$c16 null:"
)

declare -A wall cpu timings
for ((round = 0; round <= runs; ++round)); do
    for key in "${!baseline[@]}"; do
        read -r w c <<<"$(measure "${baseline[$key]}")"
        [ "$round" -gt 0 ] && wall[base-$key]+="$w " && cpu[base-$key]+="$c "
    done
    for i in "${!entries[@]}"; do
        IFS='|' read -r name _ command _ <<<"${entries[$i]}"
        if [[ "$name" == --* ]]; then
            t="$(step_ms "$name")"
            [ "$round" -gt 0 ] && timings[$i]+="$t "
        else
            read -r w c <<<"$(measure "$command")"
            [ "$round" -gt 0 ] && wall[$i]+="$w " && cpu[$i]+="$c "
        fi
    done
done

echo "== each effect's algorithm alone (bench_effects; argument: threads, 0 = default)"
BORDERLUX_BENCH_PHOTO="$IN" "$build/bench/bench_effects" --benchmark_format=csv \
    --benchmark_out="$work/alone.csv" --benchmark_out_format=csv >/dev/null 2>&1
awk -F, 'NR == 1 { printf "%-32s %10s %10s %9s\n", "benchmark", "wall ms", "cpu ms", "x memcpy" }
    NR > 1 && $1 ~ /BM_/ { gsub(/"/, "", $1); if ($1 ~ /Memcpy/) m = $3
        printf "%-32s %10.1f %10.1f %9.2f\n", $1, $3, $4, $3 / m }' "$work/alone.csv"
echo
echo "== on $IN, median of $runs rounds (milliseconds)"
printf '%-40s %10s %8s   %10s %8s\n' "command" "wall" "x wall" "1-thr cpu" "x cpu"
ow=1
oc=1
for i in "${!entries[@]}"; do
    IFS='|' read -r name key _ scale <<<"${entries[$i]}"
    if [[ "$name" == --* ]]; then
        # shellcheck disable=SC2086
        ow="$(median ${timings[$i]})"
        oc="$(awk -F, -v b="\"$key\"" '$1 == b { printf "%.1f", $4 }' "$work/alone.csv")"
        label="borderlux-cli $name"
        [ -n "$oc" ] || { oc="-"; label="$label (the prepare step)"; }
        printf '%-40s %10s %8s   %10s %8s\n' "$label" "$ow" "" "$oc" ""
        continue
    fi
    # shellcheck disable=SC2086
    w="$(awk "BEGIN{printf \"%.1f\", $scale * ($(median ${wall[$i]}) - $(median ${wall[base-$key]}))}")"
    # shellcheck disable=SC2086
    c="$(awk "BEGIN{printf \"%.1f\", $scale * ($(median ${cpu[$i]}) - $(median ${cpu[base-$key]}))}")"
    xc=""
    # Processor time compares one thread with one thread.
    if [[ "$name" == *"1 thread"* ]]; then
        xc="$(awk "BEGIN{printf \"%.2f\", $c / $oc}")"
    else
        c=""
    fi
    printf '%-40s %10s %8s   %10s %8s\n' "  $name" "$w" "$(awk "BEGIN{printf \"%.2f\", $w / $ow}")" \
        "$c" "$xc"
done
echo "Threads: borderlux's steps up to $(nproc) (at most 4; BORDERLUX_THREADS), the peers their"
echo "defaults unless marked. Load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
