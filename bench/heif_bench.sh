#!/usr/bin/env bash
# HEIC benchmark: opening a 12-megapixel HEIC photo with our reader against libheif's own decode
# of the same file into memory and against opening a 12-megapixel JPEG, all in one run
# (bench_heif_open, medians of interleaved rounds); then the cost of the photo's metadata on a
# save. For reference, libheif's command-line decoder (heif-convert, which also writes a PNG)
# is timed on the same file.
#
# The JPEG is the photo-like picture of the other benchmarks at 4000 x 3000, given camera EXIF
# (date, camera, GPS, a 3 KB comment), XMP and a display profile; the HEIC is made from it by
# heif-enc at quality 80 and carries the same metadata. Both are made once and cached.
#
# Usage: bench/heif_bench.sh [ROUNDS]
# Environment: BORDERLUX_BUILD_DIR (default build/), BORDERLUX_BENCH_CACHE (generated inputs).
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"

root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-7}"
build="${BORDERLUX_BUILD_DIR:-$root/build}"
cache="${BORDERLUX_BENCH_CACHE:-${TMPDIR:-/tmp}/borderlux-bench}"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-heif-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

for tool in vips exiv2 heif-enc heif-convert; do
    command -v "$tool" >/dev/null || {
        echo "heif_bench: $tool is missing (libvips-tools, exiv2, libheif-examples)" >&2
        exit 1
    }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_heif_open --parallel 2 >/dev/null

plain="$cache/photo-4000x3000.jpg"
jpeg="$cache/camera-4000x3000.jpg"
heic="$cache/camera-4000x3000.heic"
make_bench_photo "$plain" 4000 3000 "$work"
if [ ! -s "$jpeg" ]; then
    cp "$plain" "$work/camera.jpg"
    python3 "$root/tests/util/make_icc_profile.py" "$work/camera.icc"
    exiv2 -q \
        -M"set Exif.Image.Make Ascii Cameramaker" \
        -M"set Exif.Image.Model Ascii Camera 5" \
        -M"set Exif.Photo.DateTimeOriginal Ascii 2023:07:14 10:20:30" \
        -M"set Exif.Photo.UserComment charset=Ascii $(head -c 3000 /dev/zero | tr '\0' 'x')" \
        -M"set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 24/1" \
        -M"set Xmp.dc.creator Ann Example" \
        "$work/camera.jpg"
    exiv2 -q -iC "$work/camera.jpg"
    mv "$work/camera.jpg" "$jpeg"
fi
if [ ! -s "$heic" ]; then
    echo "bench: encoding $heic (once)"
    heif-enc -q 80 -o "$work/camera.heic" "$jpeg" >/dev/null
    mv "$work/camera.heic" "$heic"
fi

"$build/bench/bench_heif_open" "$heic" "$jpeg" "$rounds"

times=()
for ((i = 0; i < 3; ++i)); do
    times+=("$(time_once "heif-convert \"$heic\" \"$work/out.png\"")")
done
echo "heif-convert to PNG (decode and PNG encoding): $(median "${times[@]}") s (median of 3)"
