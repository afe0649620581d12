#!/usr/bin/env bash
# borderlux-cli --text on real files: the box is drawn over the photo in the output (inside its
# rectangle only, in the colour and with the cells asked for), Cancel removes it with the rest
# of the edits, a later effect's prepare step draws it into the photo, and bad arguments fail
# with one clear line. Pictures are binary PPMs, so every pixel can be checked.
#   test_cli_text.sh path/to/borderlux-cli
set -euo pipefail
cli="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-cli-text.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../util/test_util.sh"

# A 200 x 100 photo of grey 128.
python3 - "$work/in.ppm" <<'PY'
import sys
w, h = 200, 100
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    f.write(bytes([128]) * (w * h * 3))
PY

# census FILE X1 Y1 X2 Y2 -> "inside outside reddish cells": pixels that differ from the grey
# inside the rectangle (inclusive) and outside it, pixels inside that are clearly red, and
# pixels inside of the colour 00ff00.
census() {
    python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4]
x1, y1, x2, y2 = map(int, sys.argv[2:6])
inside = outside = red = green = 0
for y in range(h):
    for x in range(w):
        o = 3 * (y * w + x)
        r, g, b = px[o], px[o + 1], px[o + 2]
        changed = (r, g, b) != (128, 128, 128)
        if x1 <= x <= x2 and y1 <= y <= y2:
            inside += changed
            red += r > 200 and g < 60 and b < 60
            green += (r, g, b) == (0, 255, 0)
        else:
            outside += changed
print(inside, outside, red, green)
PY
}

# A red (default) box from 10,10 to 150,60; nothing drawn outside it.
"$cli" "$work/in.ppm" --text 10 10 150 60 'Hello\nworld' "$work/red.ppm"
read -r inside outside red _ <<<"$(census "$work/red.ppm" 10 10 150 60)"
[ "$inside" -gt 50 ] || fail "red box: only $inside pixels drawn"
[ "$red" -gt 20 ] || fail "red box: only $red red pixels"
expect "red box: pixels outside" "$outside" "0"

# One point: the box takes the template's size, 63 x 63 from there; green cells behind blue
# bold text fill part of it.
"$cli" "$work/in.ppm" --text 100 20 100 20 'Hi' --color 0000ff --bold --char-bg 00ff00 \
    "$work/cells.ppm"
read -r inside outside _ green <<<"$(census "$work/cells.ppm" 100 20 163 83)"
[ "$green" -gt 100 ] || fail "character cells: only $green green pixels"
expect "one-point box: pixels outside 63 x 63" "$outside" "0"

# Cancel removes the boxes with the other edits: the photo comes out as read.
"$cli" "$work/in.ppm" --text 10 10 150 60 'gone' --cancel "$work/cancel.ppm"
cmp -s "$work/in.ppm" "$work/cancel.ppm" || fail "--cancel left the text box"

# A later --negative works on the current raster without the prepare step: the box stays a box
# and is drawn over the negative (grey 127) in red.
"$cli" "$work/in.ppm" --text 10 10 150 60 'Hello' --negative "$work/neg.ppm"
python3 - "$work/neg.ppm" <<'PY' || fail "--negative after --text: the box is not over the negative"
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w = int(parts[1]); px = parts[4]
assert tuple(px[0:3]) == (127, 127, 127)
assert any(px[o] > 200 and px[o + 1] < 60 for o in range(0, len(px), 3))
PY

# Errors name the parameter; nothing is written.
check_error() { # expected-substring args...
    local want="$1"
    shift
    local err
    if err="$("$cli" "$work/in.ppm" "$@" "$work/bad.ppm" 2>&1)"; then
        fail "'$*' succeeded"
    elif [[ "$err" != *"$want"* ]]; then
        fail "'$*': '$err' does not say '$want'"
    fi
}
check_error "--text needs 5 parameter(s)" --text 1 2 3 4
check_error "size '0' is not an integer from 1 to 1000" --text 1 2 3 4 x --size 0
check_error "unknown alignment 'middle'" --text 1 2 3 4 x --align middle
check_error "colour 'red' is not a colour RRGGBB" --text 1 2 3 4 x --color red
[ ! -e "$work/bad.ppm" ] || fail "a refused run wrote its output"

# --help shows the step with its options. The text is read whole first: grep -q stops at the
# match, and the rest of a long --help written into the closed pipe would fail the pipeline.
"$cli" --help >"$work/help.txt"
grep -q -- '--text X1 Y1 X2 Y2 TEXT \[--font FACE\] \[--size PT\] \[--color RRGGBB\]' "$work/help.txt" ||
    fail "--help lacks the text step's synopsis"

finish "all text step checks passed"
