#!/usr/bin/env bash
# A camera photo's metadata through borderlux-cli, checked with exiv2's own command line:
# EXIF (date taken, camera, GPS, orientation 6) and an ICC profile survive framing, fitted to
# the written picture; --strip-metadata writes none; a HEIC made from the photo keeps them in a
# JPEG; a damaged profile costs the profile only, with a warning.
#   test_cli_metadata.sh path/to/borderlux-cli path/to/program-folder
set -euo pipefail
cli="$1"
program="$2"
for tool in exiv2 heif-enc python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool missing; run scripts/setup" >&2; exit 1; }
done
here="$(dirname "$0")"
. "$here/../util/test_util.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-cli-metadata.XXXXXX")"
trap 'rm -rf "$work"' EXIT
value() { # FILE KEY -> the entry's value as exiv2 prints it raw
    exiv2 -q -K "$2" -Pv "$1" 2>/dev/null || true
}

# The photo: 64 x 48, stored sideways (orientation 6), and a display profile.
coded_ppm "$work/photo.ppm" 64 48
python3 "$here/../util/make_icc_profile.py" "$work/photo.icc"
"$cli" "$work/photo.ppm" "$work/photo.jpg"
exiv2 -q \
    -M"set Exif.Image.Make Ascii Cameramaker" \
    -M"set Exif.Image.Model Ascii Camera 5" \
    -M"set Exif.Image.Orientation Short 6" \
    -M"set Exif.Photo.DateTimeOriginal Ascii 2023:07:14 10:20:30" \
    -M"set Exif.Photo.BodySerialNumber Ascii BODY-123" \
    -M"set Exif.GPSInfo.GPSLatitudeRef Ascii N" \
    -M"set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 24/1" \
    "$work/photo.jpg"
exiv2 -q -iC "$work/photo.jpg" # inserts photo.icc
[ "$(exiv2 -q -pC "$work/photo.jpg" | cmp - "$work/photo.icc" && echo same)" = same ] \
    || fail "the fixture has no profile"

# Framed: the photo stands upright (48 x 64) under a frame of the shipped library.
"$cli" "$work/photo.jpg" --apply "$program/frames/free/a001.png" "$work/framed.jpg"
listing="$(exiv2 -q -pa "$work/framed.jpg")"
for line in "Exif.Photo.DateTimeOriginal .* 2023:07:14 10:20:30" "Exif.Image.Model .* Camera 5" \
    "Exif.GPSInfo.GPSLatitude .* 48deg 51' 24\"" "Exif.Image.Orientation .* top, left" \
    "Exif.Photo.PixelXDimension .* 48" "Exif.Photo.PixelYDimension .* 64"; do
    grep -q "^$line\$" <<<"$listing" || fail "exiv2 -pa shows no line '$line'"
done
expect "orientation" "$(value "$work/framed.jpg" Exif.Image.Orientation)" "1"
exiv2 -q -pC "$work/framed.jpg" | cmp -s - "$work/photo.icc" || fail "the profile's bytes differ"

# Another size and format: the tags follow the written picture.
"$cli" "$work/photo.jpg" --resample 30 40 linear "$work/small.png"
expect "PNG width tag" "$(value "$work/small.png" Exif.Photo.PixelXDimension)" "30"
expect "PNG height tag" "$(value "$work/small.png" Exif.Photo.PixelYDimension)" "40"
exiv2 -q -pC "$work/small.png" | cmp -s - "$work/photo.icc" || fail "PNG profile differs"

# --strip-metadata writes none, in single and batch runs.
"$cli" --strip-metadata "$work/photo.jpg" "$work/bare.jpg"
expect "stripped EXIF" "$(exiv2 -q -pa "$work/bare.jpg" 2>/dev/null | wc -l)" "0"
expect "stripped profile" "$(exiv2 -q -pC "$work/bare.jpg" 2>/dev/null | wc -c)" "0"
"$cli" --out-dir "$work/batch" --strip-metadata "$work/photo.jpg" 2>/dev/null
expect "stripped in a batch" "$(exiv2 -q -pa "$work/batch/framed-photo.jpg" 2>/dev/null | wc -l)" "0"

# A HEIC made from the photo (heif-enc copies its EXIF and profile) keeps them in a JPEG.
heif-enc -q 90 -o "$work/photo.heic" "$work/photo.jpg" >/dev/null
"$cli" "$work/photo.heic" "$work/from-heic.jpg"
expect "HEIC camera" "$(value "$work/from-heic.jpg" Exif.Image.Model)" "Camera 5"
expect "HEIC date" "$(value "$work/from-heic.jpg" Exif.Photo.DateTimeOriginal)" "2023:07:14 10:20:30"
exiv2 -q -pC "$work/from-heic.jpg" | cmp -s - "$work/photo.icc" || fail "HEIC profile differs"

# A profile whose header gives a wrong length: the picture and the EXIF are written, the
# profile is not, and stderr says so.
python3 - "$work/photo.jpg" "$work/bad-profile.jpg" <<'PY'
import sys
d = bytearray(open(sys.argv[1], "rb").read())
i = d.find(b"ICC_PROFILE\0") + 14
d[i:i + 4] = (99999).to_bytes(4, "big")
open(sys.argv[2], "wb").write(d)
PY
status=0
"$cli" "$work/bad-profile.jpg" "$work/from-bad.jpg" 2>"$work/bad.log" || status=$?
expect "damaged profile status" "$status" "0"
grep -q "warning: .*ICC" "$work/bad.log" || fail "no warning about the profile: $(cat "$work/bad.log")"
expect "EXIF kept past a damaged profile" "$(value "$work/from-bad.jpg" Exif.Image.Model)" "Camera 5"
expect "no damaged profile written" "$(exiv2 -q -pC "$work/from-bad.jpg" 2>/dev/null | wc -c)" "0"

finish "cli metadata: all checks passed"
