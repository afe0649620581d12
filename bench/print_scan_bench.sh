#!/usr/bin/env bash
# Printing and scanning benchmark.
#
#   print: a 6000 x 4000 photo under a full-size frame layer with alpha. "Print" renders the
#          document as "Save as..." does and copies it for the dialog; the table shows both
#          renders, the Print Area render (the middle quarter) and printing to a PDF file
#          (Letter, fitted, lossless), each the median of RUNS runs in one process per run.
#   scan:  one A4 colour scan at 300 pixels per inch (2480 x 3507) from SANE's test backend,
#          through Borderlux's scanner access (SANE frames assembled into the picture) against
#          SANE's own scanimage writing the same scan as PNM to /dev/null.
#
# Usage: bench/print_scan_bench.sh [RUNS]   (default 5)
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (default
# $TMPDIR/borderlux-bench).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
probe="$build/bench/print_scan_probe"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
photo="$cache/photo-6000x4000.jpg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for needed in vips scanimage; do
    command -v "$needed" >/dev/null || { echo "print_scan_bench: $needed is missing (scripts/setup)" >&2; exit 2; }
done
cmake --build "$build" --target print_scan_probe >/dev/null
make_bench_photo "$photo" 6000 4000 "$work"

export QT_QPA_PLATFORM=offscreen
declare -A times
for ((i = 0; i < runs; ++i)); do
    while read -r name value; do
        times[$name]+="$value "
    done < <("$probe" render "$photo")
done
echo "print (6000 x 4000 photo + frame layer), median of $runs:"
save=$(median ${times[save-as-render]})
for name in save-as-render print-render print-area-render print-pdf; do
    m=$(median ${times[$name]})
    printf '  %-18s %8.3f s  %5.2f x the Save-as render\n' "$name" "$m" "$(awk "BEGIN{print $m / $save}")"
done

export SANE_CONFIG_DIR="$work/sane"
mkdir -p "$SANE_CONFIG_DIR"
echo test > "$SANE_CONFIG_DIR/dll.conf"
cat > "$SANE_CONFIG_DIR/test.conf" <<'CONF'
number_of_devices 1
mode Color
depth 8
resolution_min 1.0
resolution_max 1200.0
resolution_quant 1.0
resolution 300.0
test-picture "Color pattern"
geometry_min 0.0
geometry_max 300.0
geometry_quant 1.0
tl_x 0.0
tl_y 0.0
br_x 210.0
br_y 297.0
CONF
ours=()
inside=()
peer=()
"$probe" scan test:0 >/dev/null # warm
for ((i = 0; i < runs; ++i)); do
    ours+=("$(time_once "'$probe' scan test:0")")
    inside+=("$("$probe" scan test:0 | awk '{print $2}')")
    peer+=("$(time_once "scanimage -d test:0 --format=pnm > /dev/null")")
done
o=$(median "${ours[@]}")
n=$(median "${inside[@]}")
p=$(median "${peer[@]}")
echo "scan (A4 colour at 300 per inch, SANE test backend), median of $runs:"
printf '  %-26s %8.3f s  %5.2f x scanimage\n' "borderlux, whole process" "$o" "$(awk "BEGIN{print $o / $p}")"
printf '  %-26s %8.3f s  %5.2f x scanimage\n' "borderlux, the scan alone" "$n" "$(awk "BEGIN{print $n / $p}")"
printf '  %-26s %8.3f s  (to /dev/null, keeps no picture)\n' "scanimage, whole process" "$p"
