# Helpers of the shell tests, sourced by them: counting failed checks, and binary PPM pictures,
# whose pixels can be written and read without any tool of the program.
#
#   fail TEXT...                  counts a failed check and prints it on stderr
#   expect WHAT ACTUAL EXPECTED   fails "WHAT" unless ACTUAL is EXPECTED
#   finish MESSAGE                exits 1 when a check failed, else prints MESSAGE
#   coded_ppm FILE W H            a W x H photo (at most 256 x 256) whose pixel (x, y) is
#                                 red x, green y, blue 7
#   pixel FILE X Y                "r g b" of pixel (x, y) of a binary PPM
#   size FILE                     "w h" of a binary PPM

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

expect() { # what actual expected
    [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

finish() { # message
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1"
}

coded_ppm() { # file w h
    python3 - "$@" <<'PY'
import sys
w, h = int(sys.argv[2]), int(sys.argv[3])
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    f.write(bytes(v for y in range(h) for x in range(w) for v in (x, y, 7)))
PY
}

# The header of a binary PPM is four words with exactly one whitespace byte after the last;
# the pixels that follow may begin with bytes that look like whitespace (10, 32...).
pixel() { # file x y
    python3 - "$@" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
w = int(m.group(1)); x = int(sys.argv[2]); y = int(sys.argv[3])
o = m.end() + 3 * (y * w + x)
print(data[o], data[o + 1], data[o + 2])
PY
}

size() { # file
    python3 -c 'import re, sys; m = re.match(rb"P6\s+(\d+)\s+(\d+)", open(sys.argv[1], "rb").read()); print(int(m.group(1)), int(m.group(2)))' "$1"
}
