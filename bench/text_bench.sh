#!/usr/bin/env bash
# Text benchmark: two lines of 150-point red Arial (Liberation Sans) written onto the 6000 x 4000
# bench photo and the result written as JPEG of quality 80, against the same job done with
# ImageMagick (-annotate) and with vips (text mask drawn in place), vips once with one thread
# and once with its default. The plain round trip (read and write, no text) of each tool is
# timed too, so the table also shows what the text itself costs in each.
#
# Borderlux: borderlux-cli PHOTO --text ... OUT; the box is drawn over the photo by the
# render step, so a document with text is rendered (one composite of the photo) where a plain
# photo is written straight from its raster.
#
# Usage: bench/text_bench.sh [RUNS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (default
# $TMPDIR/borderlux-bench).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cli="$build/program/borderlux-cli"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
IN="$cache/photo-6000x4000.jpg"
bench_workdir text-bench
require_tools text_bench vips /usr/bin/convert
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target borderlux-cli --parallel 2 >/dev/null
make_bench_photo "$IN" 6000 4000 "$work"

LINE1="Summer by the sea"
LINE2="Greetings from all of us"

borderlux_plain() { "$cli" "$IN" "$work/b.jpg"; }
borderlux_text() {
    "$cli" "$IN" --text 300 300 5700 1200 "$LINE1\\n$LINE2" --size 150 "$work/b.jpg"
}
magick_plain() { /usr/bin/convert "$IN" -quality 80 "$work/m.jpg"; }
magick_text() {
    /usr/bin/convert "$IN" -font Liberation-Sans -pointsize 150 -fill red \
        -annotate +301+301 "$LINE1"$'\n'"$LINE2" -quality 80 "$work/m.jpg"
}
vips_plain() { vips copy "$IN" "$work/v.jpg[Q=80]"; }
vips_text() {
    # The text as a mask, drawn in red into a copy of the photo, then written.
    vips text "$work/mask.v" "$LINE1"$'\n'"$LINE2" --font "Liberation Sans 150" --dpi 96
    vips copy "$IN" "$work/photo.v"
    vips draw_mask "$work/photo.v" "255 0 0" "$work/mask.v" 301 301
    vips copy "$work/photo.v" "$work/v.jpg[Q=80]"
    rm -f "$work/mask.v" "$work/photo.v"
}
vips1_plain() { VIPS_CONCURRENCY=1 vips_plain; }
vips1_text() { VIPS_CONCURRENCY=1 vips_text; }

time_job() {
    local times=() start end
    "$1" >/dev/null 2>&1 || { echo failed; return 0; }
    for ((i = 0; i < runs; ++i)); do
        start=$EPOCHREALTIME
        "$1" >/dev/null 2>&1
        end=$EPOCHREALTIME
        times+=("$(awk "BEGIN{printf \"%.4f\", $end - $start}")")
    done
    median "${times[@]}"
}

echo "Photo: $IN (6000 x 4000), two lines of 150-point red text, JPEG quality 80 out"
echo "Median of $runs runs after one warm-up; $(nproc) cores; load average at the start:"
echo "$(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine skews every line)"
echo "Render step of borderlux-cli (--timings), median run:"
for ((i = 0; i < runs; ++i)); do
    "$cli" "$IN" --timings --text 300 300 5700 1200 "$LINE1\\n$LINE2" --size 150 "$work/t.jpg" \
        2>&1 >/dev/null | awk '$1 == "render" { print $(NF - 1) }'
done | sort -g | awk '{a[NR]=$1} END{print "  render with the text box: " a[int((NR+1)/2)] " ms"}'
echo
printf '%-22s %12s %12s %12s %12s\n' "tool" "plain s" "with text s" "text s" "x borderlux"
base=""
for tool in borderlux magick vips1 vips; do
    p="$(time_job "${tool}_plain")"
    t="$(time_job "${tool}_text")"
    d="-"
    [ "$p" != failed ] && [ "$t" != failed ] && d="$(awk "BEGIN{printf \"%.4f\", $t - $p}")"
    [ "$tool" = borderlux ] && base="$t"
    ratio="-"
    [ "$t" != failed ] && [ -n "$base" ] && ratio="$(awk "BEGIN{printf \"%.2f\", $t / $base}")"
    name="$tool"
    [ "$tool" = magick ] && name="ImageMagick"
    [ "$tool" = vips1 ] && name="vips, 1 thread"
    [ "$tool" = vips ] && name="vips, default threads"
    printf '%-22s %12s %12s %12s %12s\n' "$name" "$p" "$t" "$d" "$ratio"
done
