#!/usr/bin/env bash
# Step benchmark: the time of single borderlux-cli steps on the 6000 x 4000 bench photo, each
# taken from --timings (the step alone, without reading or writing), as a multiple of one
# memcpy of the photo's raster measured in the same run (bench_core's BM_Memcpy). With
# -c OTHER_CLI the same steps run with another build of borderlux-cli too (e.g. the last
# release, to show that a change does not slow a step), interleaved round by round.
#
# Usage: bench/step_bench.sh [-r RUNS] [-c OTHER_CLI] -- "STEPS..." ...
#   e.g. bench/step_bench.sh -r 7 -- "--negative" "--select 0 0 99 99 --negative"
# Each argument is one run's steps; the time shown is that of its last step.
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (as cli_bench.sh).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs=5
other=""
while getopts "r:c:" opt; do
    case "$opt" in
    r) runs="$OPTARG" ;;
    c) other="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-r RUNS] [-c OTHER_CLI] -- \"STEPS...\" ..." >&2; exit 2; }

build="${BORDERLUX_BUILD_DIR:-$root/build}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
IN="$cache/photo-6000x4000.jpg"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-step-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_core borderlux-cli --parallel 2 >/dev/null
cli="$build/program/borderlux-cli"
if [ ! -s "$IN" ]; then
    BORDERLUX_BUILD_DIR="$build" BORDERLUX_BENCH_CACHE="$cache" "$root/bench/cli_bench.sh" 0 >/dev/null
fi

# step_ms CLI "STEPS": the last step's own milliseconds, from --timings.
step_ms() {
    local name
    name="$(awk '{ for (i = NF; i > 0; --i) if ($i ~ /^--/) { print $i; exit } }' <<<"$2")"
    # shellcheck disable=SC2086
    "$1" "$IN" --timings $2 "$work/out.bmp" 2>&1 >/dev/null \
        | awk -v s="$name" '$1 == s { print $(NF - 1) }' | tail -n 1
}

memcpy_ms="$("$build/bench/bench_core" --benchmark_filter='BM_Memcpy' --benchmark_format=csv 2>/dev/null \
    | awk -F, '/BM_Memcpy/ { f = $5 == "ms" ? 1 : $5 == "us" ? 1e-3 : $5 == "ns" ? 1e-6 : 1e3; print $3 * f }')"

declare -A mine theirs
for ((round = 0; round <= runs; ++round)); do
    for step in "$@"; do
        a="$(step_ms "$cli" "$step")"
        b=""
        [ -n "$other" ] && b="$(step_ms "$other" "$step")"
        [ "$round" -eq 0 ] && continue # warm-up
        mine[$step]+="$a "
        [ -n "$other" ] && theirs[$step]+="$b "
    done
done

echo "Photo: $IN; one memcpy of its raster: $memcpy_ms ms; median of $runs rounds"
if [ -n "$other" ]; then
    printf '%-34s %10s %9s %12s %9s\n' "step" "ms" "x memcpy" "other ms" "ratio"
else
    printf '%-34s %10s %9s\n' "step" "ms" "x memcpy"
fi
for step in "$@"; do
    # shellcheck disable=SC2086
    m="$(median ${mine[$step]})"
    x="$(awk "BEGIN{printf \"%.2f\", $m / $memcpy_ms}")"
    if [ -n "$other" ]; then
        # shellcheck disable=SC2086
        o="$(median ${theirs[$step]})"
        printf '%-34s %10s %9s %12s %9s\n' "$step" "$m" "$x" "$o" "$(awk "BEGIN{printf \"%.3f\", $m / $o}")"
    else
        printf '%-34s %10s %9s\n' "$step" "$m" "$x"
    fi
done
echo "Load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
