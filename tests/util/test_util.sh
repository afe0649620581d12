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

pixel() { # file x y
    python3 - "$@" <<'PY'
import sys
parts = open(sys.argv[1], "rb").read().split(maxsplit=4)
w = int(parts[1]); x = int(sys.argv[2]); y = int(sys.argv[3])
o = 3 * (y * w + x)
print(parts[4][o], parts[4][o + 1], parts[4][o + 2])
PY
}

size() { # file
    python3 -c 'import sys; p = open(sys.argv[1], "rb").read().split(maxsplit=3); print(p[1].decode(), p[2].decode())' "$1"
}
