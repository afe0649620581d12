#!/usr/bin/env bash
# Framing benchmark: the Apply command's main job (an "a" frame: scaled to the photo, red
# channel as alpha, composited over it) followed by writing the flat picture as JPEG of quality
# 80, against the same composite done with ImageMagick and with vips.
#
#   single: one 6000 x 4000 photo with a 1600 x 1200 frame
#   batch:  20 photos of 1600 x 1067 with the same frame, one command per photo
#   batch of 40 photos of 12 MP (4000 x 3000): one borderlux-cli --out-dir run with the
#           default number of jobs and with --jobs 1, against ImageMagick and vips framing
#           the photos one by one (vips with its own threads)
#
# Each line runs once to warm the caches, then RUNS times (default 5); the table shows the
# median wall time and its ratio to Borderlux's. The inputs are made once and cached (the
# large photo is the one of bench/cli_bench.sh, made by the same recipe).
#
# Borderlux runs as `borderlux-cli PHOTO --apply FRAME OUT` when the cli has that step, else
# through tests/output/frame_tool, which runs the same read, Apply, render and write code.
#
# Usage: bench/frame_bench.sh [RUNS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (default
# $TMPDIR/borderlux-bench), FRAME_BENCH_PARTS (default "single batch batch40": the parts to
# run). Other work on the machine skews the jobs comparison most: run it when `uptime` shows a
# load well below the number of cores.
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cli="$build/program/borderlux-cli"
tool="$build/tests/frame_tool"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
width=6000
height=4000
IN="$cache/photo-${width}x${height}.jpg"
FRAME="$cache/frame-bench/a001.png"
batch="$cache/frame-bench/batch"
batch40="$cache/frame-bench/batch40"
parts="${FRAME_BENCH_PARTS:-single batch batch40}"
# Intermediate files of the vips pipeline go to memory when there is a /dev/shm.
bench_workdir frame-bench
require_tools frame_bench vips /usr/bin/convert

ensure_borderlux() {
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    # The help is read whole before it is searched: grep -q stopping early would end the
    # program with SIGPIPE, which pipefail counts as a failure.
    cli_help="$([ -x "$cli" ] && "$cli" --help 2>/dev/null || true)"
    if grep -q -- '--apply' <<<"$cli_help"; then
        borderlux() { "$cli" "$1" --apply "$2" "$3"; }
        driver="borderlux-cli --apply"
    else
        cmake --build "$build" --target frame_tool --parallel "$(nproc)" >/dev/null 2>&1 ||
            { echo "frame_bench: cannot build frame_tool in $build" >&2; exit 2; }
        borderlux() { "$tool" "$1" --apply "$2" --save-as "$3"; }
        driver="frame_tool (borderlux-cli has no --apply step yet)"
    fi
}

make_photo() { make_bench_photo "$IN" "$width" "$height" "$work"; }

# The frame is the shipped library's free/a001.png (1600 x 1200, an "a" frame: a light moulding
# that is opaque, a black inside that lets the photo through), drawn by the build.
make_frame() {
    [ -s "$FRAME" ] && return 0
    local shipped="$build/program/frames/free/a001.png"
    if [ ! -s "$shipped" ]; then
        echo "frame_bench: drawing the shipped library in $build"
        cmake --build "$build" --target bl_shipped_library --parallel "$(nproc)" >/dev/null 2>&1 ||
            { echo "frame_bench: cannot draw the shipped library in $build" >&2; exit 2; }
    fi
    mkdir -p "$(dirname "$FRAME")"
    cp "$shipped" "$FRAME"
}

# make_crops FOLDER PREFIX COUNT WIDTH HEIGHT STEP_X STEP_Y: COUNT photos cut from the large one,
# each STEP_X, STEP_Y further right and down than the one before (made once).
make_crops() {
    local folder="$1" prefix="$2" count="$3" w="$4" h="$5" dx="$6" dy="$7" i
    [ -s "$folder/$prefix$((count - 1)).jpg" ] && return 0
    mkdir -p "$folder"
    echo "frame_bench: generating $count photos of $w x $h in $folder (once)"
    for i in $(seq 0 $((count - 1))); do
        vips extract_area "$IN" "$folder/$prefix$i.jpg[Q=92]" $((i * dx)) $((i * dy)) "$w" "$h"
    done
}
make_batch() { make_crops "$batch" p 20 1600 1067 210 140; }
make_batch40() { make_crops "$batch40" q 40 4000 3000 50 25; }

# The same composite in the two other tools: frame resized to the photo, its red channel as
# alpha, composited over the photo, JPEG quality 80.
imagemagick() {
    local size
    size="$(vips header -f width "$1")x$(vips header -f height "$1")"
    /usr/bin/convert "$1" \( "$2" -filter Triangle -resize "$size!" \
        \( +clone -channel R -separate +channel \) -alpha off -compose CopyOpacity -composite \) \
        -compose Over -composite -quality 80 "$3"
}

vipsjob() {
    local w h t="$work/v"
    w="$(vips header -f width "$1")"
    h="$(vips header -f height "$1")"
    local fw fh
    fw="$(vips header -f width "$2")"
    fh="$(vips header -f height "$2")"
    vips resize "$2" "$t-f.v" "$(awk "BEGIN{print $w/$fw}")" \
        --vscale "$(awk "BEGIN{print $h/$fh}")" --kernel linear
    vips extract_band "$t-f.v" "$t-r.v" 0
    vips bandjoin "$t-f.v $t-r.v" "$t-fa.v"
    vips composite2 "$1" "$t-fa.v" "$3[Q=80]" over
    rm -f "$t-f.v" "$t-r.v" "$t-fa.v"
}

single() { "$1" "$IN" "$FRAME" "$work/out-single.jpg"; }
batchjob() {
    for i in $(seq 0 19); do
        "$1" "$batch/p$i.jpg" "$FRAME" "$work/out-batch.jpg"
    done
}

# Median wall time in seconds of a command, run $runs times after one warm-up.
time_command() {
    local times=() start end
    "$@" >/dev/null 2>&1 || { echo "failed"; return 0; }
    for ((i = 0; i < runs; ++i)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1
        end=$EPOCHREALTIME
        times+=("$(awk "BEGIN{printf \"%.4f\", $end - $start}")")
    done
    median "${times[@]}"
}

ensure_borderlux
make_photo
make_frame
[[ " $parts " == *" batch "* ]] && make_batch
[[ " $parts " == *" batch40 "* ]] && make_batch40

echo "Borderlux through: $driver"
echo "Photo: $IN (${width} x ${height}); frame: $FRAME (1600 x 1200); JPEG quality 80 out"
echo "Median of $runs runs after one warm-up; vips with its default threads, $(nproc) cores;"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine skews every line)"
echo "Note: Debian's ImageMagick policy caps its memory at 256 MiB, so convert spills the"
echo "      large picture's pixel cache to disk; that is part of its time here."
echo
jobs_list=()
[[ " $parts " == *" single "* ]] && jobs_list+=(single)
[[ " $parts " == *" batch "* ]] && jobs_list+=(batchjob)
[ ${#jobs_list[@]} -gt 0 ] && printf '%-34s %10s %12s\n' "job" "seconds" "x borderlux"
for job in "${jobs_list[@]}"; do
    label="24 MP photo"
    [ "$job" = batchjob ] && label="20 photos of 1.7 MP"
    base="$(time_command "$job" borderlux)"
    for tool_name in borderlux imagemagick vipsjob; do
        if [ "$tool_name" = borderlux ]; then
            t="$base"
        else
            t="$(time_command "$job" "$tool_name")"
        fi
        ratio="-"
        if [ "$t" != failed ] && [ "$base" != failed ]; then
            ratio="$(awk "BEGIN{printf \"%.2f\", $t / $base}")"
        fi
        name="$tool_name"
        [ "$tool_name" = vipsjob ] && name="vips"
        printf '%-34s %10s %12s\n' "$label, $name" "$t" "$ratio"
    done
done

# 40 photos of 12 MP: borderlux-cli frames them in one --out-dir run, several at once; the
# other tools frame them one by one, as a shell loop over the photos would.
if [[ " $parts " == *" batch40 "* ]]; then
    photos40=("$batch40"/q*.jpg)
    out40="$work/out40"
    loop40() {
        local tool_fn="$1" p
        mkdir -p "$out40"
        for p in "${photos40[@]}"; do
            "$tool_fn" "$p" "$FRAME" "$out40/$(basename "$p")"
        done
    }
    cli_batch() { "$cli" --out-dir "$out40" "$@" --apply "$FRAME" "${photos40[@]}"; }
    if ! grep -q -- '--jobs' <<<"$cli_help"; then
        echo "frame_bench: this borderlux-cli has no --jobs; the 12 MP batch is skipped" >&2
    else
        default_jobs="$(cli_batch 2>&1 >/dev/null | sed -n 's/.*(\([0-9]*\) jobs\?)$/\1/p' | tail -1)"
        echo
        echo "Batch of 40 photos of 12 MP (4000 x 3000), the same frame, JPEG quality 80 out;"
        echo "load average before this part: $(cut -d' ' -f1-3 /proc/loadavg)"
        printf '%-44s %10s %12s\n' "job" "seconds" "x default"
        base40="$(time_command cli_batch)"
        printf '%-44s %10s %12s\n' "borderlux-cli --out-dir, default ($default_jobs jobs)" "$base40" "1.00"
        for row in "borderlux-cli --out-dir --jobs 1|cli_batch --jobs 1" \
            "ImageMagick, photo by photo|loop40 imagemagick" \
            "vips (own threads), photo by photo|loop40 vipsjob"; do
            label="${row%%|*}"
            # shellcheck disable=SC2086 # the command and its words
            t="$(time_command ${row#*|})"
            ratio="-"
            if [ "$t" != failed ] && [ "$base40" != failed ]; then
                ratio="$(awk "BEGIN{printf \"%.2f\", $t / $base40}")"
            fi
            printf '%-44s %10s %12s\n' "$label" "$t" "$ratio"
        done
        echo "load average after this part: $(cut -d' ' -f1-3 /proc/loadavg)"
    fi
fi

# Where Borderlux's time goes (frame_tool only), and what it would be if every large raster
# were given 2 MiB pages when allocated (glibc's malloc does that for all of them with the
# tunable below): first touches of fresh 4 KiB pages are most of the Apply time on this kind
# of machine.
if [ -x "$tool" ] && [[ " $parts " == *" single "* ]]; then
    echo
    echo "Borderlux phases on the 24 MP photo (frame_tool --times), median run of $runs:"
    phases() {
        for ((i = 0; i < runs; ++i)); do
            env "$@" "$tool" "$IN" --apply "$FRAME" --save-as "$work/out-phases.jpg" --times 2>&1
        done | awk -F'[ ,]+' '{print $2 + $5 + $8 + $11, $0}' | sort -g |
            awk '{a[NR]=$0} END{print a[int((NR+1)/2)]}' | cut -d' ' -f2-
    }
    echo "  as built:                 $(phases)"
    echo "  with huge-page malloc:    $(phases GLIBC_TUNABLES=glibc.malloc.hugetlb=1)"
    hugebase="$(time_command env GLIBC_TUNABLES=glibc.malloc.hugetlb=1 "$tool" "$IN" --apply "$FRAME" --save-as "$work/out-huge.jpg")"
    echo "  whole job with huge-page malloc: $hugebase s"
fi
