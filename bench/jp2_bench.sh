#!/usr/bin/env bash
# JPEG 2000 benchmark: borderlux-cli writing and reading lossless JPEG 2000 against OpenJPEG's
# own command-line tools and Pillow, on one photo-like picture (default 3000 x 2000) held as a
# binary PPM so that no command pays for a JPEG decode. Each command runs once to warm the
# caches, then RUNS times (default 5); the table shows the median wall time and its ratio to
# borderlux-cli's (above 1: slower than borderlux-cli).
#
# Usage: bench/jp2_bench.sh [RUNS] [WIDTH HEIGHT]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_CLI (the executable to time),
# BORDERLUX_BENCH_CACHE (folder of the generated input, default $TMPDIR/borderlux-bench).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
width="${2:-3000}"
height="${3:-2000}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cli="${BORDERLUX_CLI:-$build/program/borderlux-cli}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
python=/usr/bin/python3
threads="$(nproc)"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-bench-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT

missing=()
command -v vips >/dev/null || missing+=(libvips-tools)
command -v opj_compress >/dev/null || missing+=(libopenjp2-tools)
"$python" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
if [ ${#missing[@]} -gt 0 ]; then
    echo "jp2_bench: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y -q "${missing[@]}" || { $sudo apt-get update -q && $sudo apt-get install -y -q "${missing[@]}"; }
fi
[ -x "$cli" ] || { echo "jp2_bench: no $cli; run scripts/build first" >&2; exit 1; }

jpeg="$cache/photo-${width}x${height}.jpg"
make_bench_photo "$jpeg" "$width" "$height" "$work"
IN="$work/photo.ppm"
vips copy "$jpeg" "$IN"
JP2="$work/photo.jp2"
"$cli" "$IN" "$JP2"

# name | command line ($IN: the PPM, $JP2: a lossless JP2 of it, $OUT: the output)
names=()
commands=()
op() {
    names+=("$1")
    commands+=("$2")
}
op "write: borderlux-cli" '"$cli" "$IN" "$OUT.jp2"'
op "write: opj_compress" 'opj_compress -i "$IN" -o "$OUT.jp2"'
op "write: opj_compress -threads $threads" 'opj_compress -threads "$threads" -i "$IN" -o "$OUT.jp2"'
op "write: Pillow" '"$python" -c "import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])" "$IN" "$OUT.jp2"'
op "read: borderlux-cli" '"$cli" "$JP2" "$OUT.ppm"'
op "read: opj_decompress" 'opj_decompress -i "$JP2" -o "$OUT.ppm"'
op "read: opj_decompress -threads $threads" 'opj_decompress -threads "$threads" -i "$JP2" -o "$OUT.ppm"'
op "read: Pillow" '"$python" -c "import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])" "$JP2" "$OUT.ppm"'

echo "Input: ${width} x ${height} PPM ($(du -h "$IN" | cut -f1)), lossless JP2 $(du -h "$JP2" | cut -f1); $threads cores; median of $runs runs"
echo
declare -A times
for ((round = 0; round <= runs; ++round)); do
    for i in "${!names[@]}"; do
        OUT="$work/out-$i"
        sync
        sleep 0.3
        t="$(time_once "${commands[$i]}")"
        [ "$round" -eq 0 ] && continue
        times[$i]+="$t "
    done
done
printf '%-36s %10s %12s\n' "command" "seconds" "x borderlux"
base=""
for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    if [[ " ${times[$i]} " == *" failed "* ]]; then
        result=failed
    else
        result="$(median ${times[$i]})"
    fi
    # Each half (write, read) is compared with borderlux-cli's line of that half.
    [[ "${names[$i]}" == *"borderlux-cli" ]] && base="$result"
    ratio="-"
    if [ "$result" != failed ] && [ "$base" != failed ]; then
        ratio="$(awk "BEGIN{printf \"%.2f\", $result / $base}")"
    fi
    printf '%-36s %10s %12s\n' "${names[$i]}" "$result" "$ratio"
done
