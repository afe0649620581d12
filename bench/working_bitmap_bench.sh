#!/usr/bin/env bash
# The operations that run on the photo as a working bitmap (Lightness, Mosaic, Twist, Tile) on
# the 6000 x 4000 bench photo:
# 1. each step alone, from --timings, as a multiple of one memcpy of the photo's raster
#    (bench/step_bench.sh). A step includes the prepare-for-effect step (flatten, undo
#    snapshot); "--lightness 0" changes no pixel, so it times that step alone and the table
#    also shows each operation's own share (step minus it). Targets: lightness and mosaic
#    at most 3 x memcpy, tile at most 4 x.
# 2. The algorithms alone (bench_working_bitmap, one thread, by wall and CPU time against a
#    memcpy in the same run), the prepare step alone, and twist's fast path against the
#    straightforward per-pixel implementation it equals bit for bit (3000 x 2000, compared by
#    CPU time). Target: 2 x.
# 3. Twist against ImageMagick's -swirl on the same photo, each with one thread and with its
#    default: Borderlux's step from --timings, ImageMagick's as the median of whole runs (read,
#    swirl, write BMP) minus the median of the same runs without -swirl.
#
# Usage: bench/working_bitmap_bench.sh [RUNS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (as cli_bench.sh).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
IN="$cache/photo-6000x4000.jpg"
cli="$build/program/borderlux-cli"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-wb-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
command -v /usr/bin/convert >/dev/null || { echo "working_bitmap_bench: ImageMagick is missing" >&2; exit 2; }

# --- 1. Steps as multiples of memcpy ---------------------------------------------------------
steps=("--lightness 0" "--lightness 5" "--lightness -5" "--mosaic 5" "--tile 2" "--tile 1"
    "--twist 20" "--twist 100")
"$root/bench/step_bench.sh" -r "$runs" -- "${steps[@]}" | tee "$work/steps.txt"
echo
awk '
    /one memcpy of its raster:/ { for (i = 1; i <= NF; ++i) if ($i == "raster:") m = $(i + 1) }
    $1 ~ /^--/ && NF >= 4 { name[++n] = $1 " " $2; ms[n] = $3 }
    END {
        p = ms[1]
        printf "Prepare step alone (%s): %.1f ms = %.2f x memcpy\n", name[1], p, p / m
        printf "%-34s %10s %9s\n", "operation without the prepare step", "ms", "x memcpy"
        for (i = 2; i <= n; ++i)
            printf "%-34s %10.1f %9.2f\n", name[i], ms[i] - p, (ms[i] - p) / m
    }' "$work/steps.txt"
echo

# --- 2. The algorithms alone (bench_working_bitmap) ---------------------------------------------
cmake --build "$build" --target bench_working_bitmap --parallel 2 >/dev/null
"$build/bench/bench_working_bitmap" --benchmark_format=csv 2>/dev/null >"$work/micro.csv"
# CSV: name,iterations,real_time,cpu_time,time_unit,...,then the user counters by header name.
awk -F, '
    NR == 1 { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); col[$i] = i }; next }
    {
        gsub(/"/, "", $1)
        name = $1; sub(/\/(iterations|min_time):.*/, "", name)
        printf "%-26s %9.1f ms %9.1f ms CPU %7.2f x memcpy %7.2f x memcpy CPU\n", name, $(col["ms"]), $(col["cpu_ms"]), $(col["x_memcpy"]), $(col["cpu_x_memcpy"])
        if (name == "BM_TwistStraight") straight = $(col["cpu_ms"])
        if (name == "BM_TwistFast/1") fast = $(col["cpu_ms"])
    }
    END { printf "Twist fast path (one thread) against the straightforward one: %.2f x faster (CPU)\n", straight / fast }
' "$work/micro.csv"
echo

# --- 3. Twist against ImageMagick -swirl --------------------------------------------------------
twist_ms() { # THREADS: median of the twist step's own time
    local t=()
    for ((i = 0; i <= runs; ++i)); do
        local ms
        ms="$(BORDERLUX_THREADS="$1" "$cli" "$IN" --timings --twist 20 "$work/b.bmp" 2>&1 >/dev/null |
            awk '$1 == "--twist" { print $(NF - 1) }')"
        [ "$i" -gt 0 ] && t+=("$ms")
    done
    median "${t[@]}"
}
magick_ms() { # THREADS SWIRL...: median wall milliseconds of read, [swirl,] write
    local threads="$1" t=()
    shift
    for ((i = 0; i <= runs; ++i)); do
        local s
        s="$(time_once "MAGICK_THREAD_LIMIT=$threads /usr/bin/convert '$IN' $* '$work/m.bmp'")"
        [ "$i" -gt 0 ] && t+=("$(awk "BEGIN{print $s * 1000}")")
    done
    median "${t[@]}"
}
cores="$(nproc)"
printf '%-44s %10s %9s\n' "twist on the photo" "ms" "ratio"
for threads in 1 "$cores"; do
    b="$(twist_ms "$threads")"
    with="$(magick_ms "$threads" -swirl 180)"
    without="$(magick_ms "$threads")"
    m="$(awk "BEGIN{print $with - $without}")"
    printf '%-44s %10.0f %9s\n' "borderlux --twist 20, $threads thread(s)" "$b" "1.00"
    printf '%-44s %10.0f %9.2f\n' "ImageMagick -swirl 180, $threads thread(s)" "$m" "$(awk "BEGIN{print $m / $b}")"
done
echo "Load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
