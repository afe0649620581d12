#!/usr/bin/env bash
# Edit benchmark: Rotate by 30 degrees and the quarter turns of the 6000 x 4000 bench photo,
# against vips (one thread and its default) and ImageMagick, same run, same files.
#
#   rotate 30:    borderlux-cli IN --rotate 30 OUT, vips rotate IN OUT 30,
#                 convert IN -rotate 30 OUT
#   quarter turn: borderlux-cli IN --rotate-right OUT, vips rot IN OUT d90,
#                 convert IN -rotate 90 OUT
#
# Input and output are binary PPM files in memory (/dev/shm when there is one), so reading and
# writing cost every tool little and the same. Each line runs once to warm up, then RUNS times
# (default 3), interleaved round by round so that other work on the machine hits every tool
# alike; the table shows the median wall time and the median processor time (user + system) of
# the whole command, and their ratios to Borderlux's with one thread. borderlux-cli writes what
# "Save as..." writes: the turned layer with its alpha plane flattened onto the background.
#
# Then the steps alone, from borderlux-cli --timings: Rotate 30 and the quarter turns as a
# multiple of one memcpy of the photo's raster (bench_core's BM_Memcpy, same run).
#
# Usage: bench/edit_bench.sh [RUNS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (as cli_bench.sh).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
JPG="$cache/photo-6000x4000.jpg"
bench_workdir edit-bench
require_tools edit_bench vips /usr/bin/convert /usr/bin/time
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_core bench_edit borderlux-cli --parallel 2 >/dev/null
cli="$build/program/borderlux-cli"
if [ ! -s "$JPG" ]; then
    BORDERLUX_BUILD_DIR="$build" BORDERLUX_BENCH_CACHE="$cache" "$root/bench/cli_bench.sh" 0 >/dev/null
fi
IN="$work/in.ppm"
OUT="$work/out.ppm"
vips copy "$JPG" "$IN"

# The jobs, by name: a command line each (eval'd).
names=(
    "borderlux rotate 30, 1 thread"
    "borderlux rotate 30"
    "vips rotate 30, 1 thread"
    "vips rotate 30"
    "ImageMagick -rotate 30"
    "borderlux rotate-right, 1 thread"
    "vips rot d90, 1 thread"
    "ImageMagick -rotate 90"
)
declare -A job=(
    ["borderlux rotate 30, 1 thread"]="env BORDERLUX_THREADS=1 '$cli' '$IN' --rotate 30 '$OUT'"
    ["borderlux rotate 30"]="'$cli' '$IN' --rotate 30 '$OUT'"
    ["vips rotate 30, 1 thread"]="env VIPS_CONCURRENCY=1 vips rotate '$IN' '$OUT' 30"
    ["vips rotate 30"]="vips rotate '$IN' '$OUT' 30"
    ["ImageMagick -rotate 30"]="/usr/bin/convert '$IN' -rotate 30 '$OUT'"
    ["borderlux rotate-right, 1 thread"]="env BORDERLUX_THREADS=1 '$cli' '$IN' --rotate-right '$OUT'"
    ["vips rot d90, 1 thread"]="env VIPS_CONCURRENCY=1 vips rot '$IN' '$OUT' d90"
    ["ImageMagick -rotate 90"]="/usr/bin/convert '$IN' -rotate 90 '$OUT'"
)
# The line each job is compared with.
declare -A base=(
    ["borderlux rotate-right, 1 thread"]="borderlux rotate-right, 1 thread"
    ["vips rot d90, 1 thread"]="borderlux rotate-right, 1 thread"
    ["ImageMagick -rotate 90"]="borderlux rotate-right, 1 thread"
)

# timed CMD -> "wall cpu" in seconds
timed() {
    local f="$work/time"
    eval "/usr/bin/time -f '%e %U %S' -o '$f' $1" >/dev/null 2>&1 || { echo "failed failed"; return 0; }
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$f"
}

declare -A walls cpus
for ((round = 0; round <= runs; ++round)); do
    for name in "${names[@]}"; do
        read -r wall cpu <<<"$(timed "${job[$name]}")"
        [ "$round" -eq 0 ] && continue # warm-up
        walls[$name]+="$wall "
        cpus[$name]+="$cpu "
    done
done

echo "Photo: $JPG as PPM (6000 x 4000) in $shm; median of $runs rounds after a warm-up"
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
printf '%-34s %9s %9s %9s %9s\n' "job" "wall s" "x" "cpu s" "x"
declare -A mw mc
for name in "${names[@]}"; do
    # shellcheck disable=SC2086
    mw[$name]="$(median ${walls[$name]})"
    # shellcheck disable=SC2086
    mc[$name]="$(median ${cpus[$name]})"
done
for name in "${names[@]}"; do
    b="${base[$name]:-borderlux rotate 30, 1 thread}"
    printf '%-34s %9s %9s %9s %9s\n' "$name" "${mw[$name]}" \
        "$(awk "BEGIN{printf \"%.2f\", ${mw[$name]} / ${mw[$b]}}")" "${mc[$name]}" \
        "$(awk "BEGIN{printf \"%.2f\", ${mc[$name]} / ${mc[$b]}}")"
done
echo "(x: the line's time over Borderlux's with one thread for the same turn)"

# The steps alone, without reading and writing.
step_ms() {
    "$cli" "$IN" --timings $1 "$work/out.bmp" 2>&1 >/dev/null \
        | awk -v s="$2" '$1 == s { print $(NF - 1) }' | tail -n 1
}
memcpy_ms="$("$build/bench/bench_core" --benchmark_filter='BM_Memcpy' --benchmark_format=csv 2>/dev/null \
    | awk -F, '/BM_Memcpy/ { f = $5 == "ms" ? 1 : $5 == "us" ? 1e-3 : $5 == "ns" ? 1e-6 : 1e3; print $3 * f }')"
echo
echo "In-process, one thread (bench_edit; processor time of the thread, as a multiple of one"
echo "memcpy of the raster into memory written before, and into newly allocated memory):"
"$build/bench/bench_edit" --benchmark_filter='/1$|Memcpy' --benchmark_min_time=2 2>/dev/null \
    | awk '/^BM_/ { cpu = $4; for (i = 1; i <= NF; ++i) if ($i ~ /^cpu_x_memcpy=/) { split($i, a, "="); x = a[2] }
                   printf "  %-24s cpu %8s ms  %s x memcpy\n", $1, cpu, x; x = "" }'
echo
echo "Steps alone (borderlux-cli --timings, one thread); one memcpy of the raster: $memcpy_ms ms"
printf '%-34s %10s %9s\n' "step" "ms" "x memcpy"
for step in "--rotate 30" "--rotate-right" "--rotate-left" "--rotate 180"; do
    times=()
    for ((i = 0; i <= runs; ++i)); do
        t="$(BORDERLUX_THREADS=1 step_ms "$step" "${step%% *}")"
        [ "$i" -gt 0 ] && times+=("$t")
    done
    m="$(median "${times[@]}")"
    printf '%-34s %10s %9s\n' "$step" "$m" "$(awk "BEGIN{printf \"%.2f\", $m / $memcpy_ms}")"
done
