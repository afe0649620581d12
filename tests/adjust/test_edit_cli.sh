#!/usr/bin/env bash
# The Edit commands' borderlux-cli steps on real files: --resize, --rotate-right, --rotate-left,
# --rotate with its flips, --crop, --redeye and --transparency, and their argument errors.
# Pictures are binary PPMs, so every pixel can be checked.
#   test_edit_cli.sh path/to/borderlux-cli
set -euo pipefail
source "$(dirname "$0")/../util/test_util.sh"
cli="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-edit-cli.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# in.ppm: pixel (x, y) is red x, green y, blue 7; square.ppm: 100 x 100 of grey 90; red.ppm:
# 20 x 10 of (200, 50, 50).
coded_ppm "$work/in.ppm" 64 48
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
def ppm(name, w, h, px):
    with open(f"{d}/{name}", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(bytes(px) * (w * h))
ppm("square.ppm", 100, 100, (90, 90, 90))
ppm("red.ppm", 20, 10, (200, 50, 50))
PY

same() { # what file file
    cmp -s "$2" "$3" || fail "$1: $2 and $3 differ"
}
run() { "$cli" "$@" 2>/dev/null; }

# Quarter turns copy pixels: Rotate-Right puts the top-left pixel at the top-right, Rotate-Left
# at the bottom-left, and one after the other gives the photo back exactly.
run "$work/in.ppm" --rotate-right "$work/right.ppm"
expect "rotate-right size" "$(size "$work/right.ppm")" "48 64"
expect "rotate-right top-left to top-right" "$(pixel "$work/right.ppm" 47 0)" "0 0 7"
expect "rotate-right (x, y) = old (y, 47 - x)" "$(pixel "$work/right.ppm" 10 20)" "20 37 7"
run "$work/in.ppm" --rotate-left "$work/left.ppm"
expect "rotate-left top-left to bottom-left" "$(pixel "$work/left.ppm" 0 63)" "0 0 7"
run "$work/in.ppm" --rotate-right --rotate-left "$work/back.ppm"
run "$work/in.ppm" "$work/copy.ppm"
same "right then left" "$work/back.ppm" "$work/copy.ppm"
# --rotate 90 is one counter-clockwise quarter turn; --rotate 0 with a flip only mirrors.
run "$work/in.ppm" --rotate 90 "$work/r90.ppm"
same "rotate 90 = rotate-left" "$work/r90.ppm" "$work/left.ppm"
run "$work/in.ppm" --rotate 0 --flip-h "$work/mirror.ppm"
expect "flip-h" "$(pixel "$work/mirror.ppm" 0 5)" "63 5 7"
run "$work/in.ppm" --rotate 0 --flip-v --flip-h "$work/both.ppm"
expect "flip-v and flip-h" "$(pixel "$work/both.ppm" 0 0)" "63 47 7"

# Rotate by 30: 100 x 100 becomes 138 x 137; the uncovered corners are the background (white,
# or the document's background colour), the middle the photo.
run "$work/square.ppm" --rotate 30 "$work/r30.ppm"
expect "rotate 30 size" "$(size "$work/r30.ppm")" "138 137"
expect "rotate 30 corner" "$(pixel "$work/r30.ppm" 0 0)" "255 255 255"
expect "rotate 30 corner" "$(pixel "$work/r30.ppm" 137 136)" "255 255 255"
expect "rotate 30 middle" "$(pixel "$work/r30.ppm" 69 68)" "90 90 90"
run "$work/square.ppm" --background 102030 --rotate -30 "$work/r30b.ppm"
expect "rotate -30 size" "$(size "$work/r30b.ppm")" "138 137"
expect "rotate -30 corner" "$(pixel "$work/r30b.ppm" 137 0)" "16 32 48"
# The angle is kept to hundredths, cut: 12.345 is 12.34.
run "$work/in.ppm" --rotate 12.345 "$work/a.ppm"
run "$work/in.ppm" --rotate 12.34 "$work/b.ppm"
same "12.345 is 12.34" "$work/a.ppm" "$work/b.ppm"

# Crop: the rectangle, inclusive.
run "$work/in.ppm" --crop 10 5 29 24 "$work/crop.ppm"
expect "crop size" "$(size "$work/crop.ppm")" "20 20"
expect "crop top-left" "$(pixel "$work/crop.ppm" 0 0)" "10 5 7"
expect "crop bottom-right" "$(pixel "$work/crop.ppm" 19 19)" "29 24 7"

# Red-eye inside the rectangle only: (200, 50, 50) becomes (0, 38, 25).
run "$work/red.ppm" --redeye 5 2 9 4 "$work/eye.ppm"
expect "red-eye inside" "$(pixel "$work/eye.ppm" 5 2)" "0 38 25"
expect "red-eye inside" "$(pixel "$work/eye.ppm" 9 4)" "0 38 25"
expect "red-eye outside" "$(pixel "$work/eye.ppm" 10 4)" "200 50 50"
expect "red-eye outside" "$(pixel "$work/eye.ppm" 5 1)" "200 50 50"

# Resize is the linear resampling of the flattened photo.
run "$work/in.ppm" --resize 32 -1 "$work/half.ppm"
run "$work/in.ppm" --resample 32 -1 linear "$work/half-resample.ppm"
expect "resize size" "$(size "$work/half.ppm")" "32 24"
same "resize = linear resample" "$work/half.ppm" "$work/half-resample.ppm"
run "$work/in.ppm" --resize 0 0 "$work/same.ppm"
same "resize 0 0 keeps the photo" "$work/same.ppm" "$work/copy.ppm"

# Transparency 0 shows the background where the photo is; 255 brings it back.
run "$work/in.ppm" --transparency 0 "$work/clear.ppm"
expect "transparency 0" "$(pixel "$work/clear.ppm" 30 20)" "255 255 255"
run "$work/in.ppm" --transparency 0 --transparency 255 "$work/opaque.ppm"
same "transparency back to 255" "$work/opaque.ppm" "$work/copy.ppm"

# Bad arguments: a non-zero exit, nothing written, and one line naming the step and the fault.
bad() { # expected-text args...
    local want="$1"
    shift
    local err status=0
    err="$("$cli" "$work/in.ppm" "$@" "$work/bad.ppm" 2>&1 >/dev/null | grep -v XDG_RUNTIME_DIR)" || status=$?
    [ "$status" -ne 0 ] || fail "'$*' succeeded"
    [ ! -e "$work/bad.ppm" ] || fail "'$*' wrote a file"
    rm -f "$work/bad.ppm"
    [[ "$err" == *"$want"* ]] || fail "'$*' said '$err', expected '$want'"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*' printed more than one line: $err"
}
bad "--rotate: angle '200' is not a number from -180.00 to 180.00" --rotate 200
bad "--rotate: angle 'left' is not a number from -180.00 to 180.00" --rotate left
bad "--resize: width 'ten' is not an integer" --resize ten 10
bad "--resize: width and height cannot both be negative" --resize -1 -1
bad "--resize: 40000 x 40000 is too large" --resize 40000 40000
bad "--crop: the rectangle 100,100 - 120,120 lies outside the 64 x 48 photo" --crop 100 100 120 120
bad "--redeye needs 4 parameter(s)" --redeye 1 2
bad "--transparency: transparency '256' is not an integer from 0 to 255" --transparency 256

finish "all edit step checks passed"
