#!/usr/bin/env bash
# borderlux-cli's effect steps on real files: a few worked pixels, the unchanged cases, range
# errors, and what becomes of the transparency of --round and --shadow: rendered onto the
# background colour as "Save as..." does, or kept in a PNG with --keep-alpha.
#   test_effects_cli.sh path/to/borderlux-cli
set -euo pipefail
cli="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-effects-cli.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../util/test_util.sh"

# A 64 x 48 photo whose pixel (x, y) is red x, green y, blue 7.
coded_ppm "$work/in.ppm" 64 48

# picture FILE X Y -> "w h: r g b [a]" of a binary PPM or an 8-bit RGB / RGBA PNG.
picture() {
    python3 - "$@" <<'PY'
import struct, sys, zlib
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
if data.startswith(b"P6"):
    parts = data.split(maxsplit=4)
    w, h, n, rows = int(parts[1]), int(parts[2]), 3, parts[4]
    px = rows[3 * (y * w + x):3 * (y * w + x) + 3]
else:
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour)
            n = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    raw, stride, prev, out = zlib.decompress(idat), w * n, bytearray(w * n), []
    for r in range(h):
        f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b, c = prev[i], prev[i - n] if i >= n else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.append(line)
        prev = line
    px = out[y][n * x:n * x + n]
print("%d %d:" % (w, h), " ".join(str(v) for v in px))
PY
}

run() { # steps... output
    "$cli" "$work/in.ppm" "$@" 2>"$work/err" || fail "borderlux-cli $*: $(cat "$work/err")"
}

# --gray: (21 x + 71 y + 8 x 7) div 100 at (30, 20): (630 + 1420 + 56) / 100 = 21.
run --gray "$work/gray.ppm"
expect "gray" "$(picture "$work/gray.ppm" 30 20)" "64 48: 21 21 21"

# --round 20 20: corner (0, 0) transparent, so on the white background; --keep-alpha keeps it.
run --round 20 20 "$work/round.png"
expect "round rendered" "$(picture "$work/round.png" 0 0)" "64 48: 255 255 255"
expect "round middle" "$(picture "$work/round.png" 30 20)" "64 48: 30 20 7"
run --round 20 20 --keep-alpha "$work/round-alpha.png"
expect "round kept" "$(picture "$work/round-alpha.png" 0 0)" "64 48: 0 0 7 0"
expect "round kept middle" "$(picture "$work/round-alpha.png" 30 20)" "64 48: 30 20 7 255"
# The background colour of the document is what shows through.
run --background 102030 --round 20 20 "$work/round-bg.png"
expect "round on background" "$(picture "$work/round-bg.png" 63 0)" "64 48: 16 32 48"

# --shadow 0 4 4 ff0000: a hard red shadow 4 pixels right and down of the photo at (4, 4).
run --shadow 0 4 4 ff0000 --keep-alpha "$work/shadow.png"
expect "shadow size and photo" "$(picture "$work/shadow.png" 4 4)" "72 56: 0 0 7 255"
expect "shadow" "$(picture "$work/shadow.png" 70 54)" "72 56: 255 0 0 255"
expect "shadow border" "$(picture "$work/shadow.png" 0 0)" "72 56: 0 0 0 0"
run --shadow 0 4 4 ff0000 "$work/shadow.ppm"
expect "shadow rendered" "$(picture "$work/shadow.ppm" 0 0)" "72 56: 255 255 255"
# --keep-alpha has nothing to keep in a format without alpha, nor when there is no plane.
run --shadow 0 4 4 --keep-alpha "$work/shadow-flat.ppm"
expect "keep-alpha in a PPM" "$(picture "$work/shadow-flat.ppm" 0 0)" "72 56: 255 255 255"
run --gray --keep-alpha "$work/gray.png"
expect "keep-alpha without a plane" "$(picture "$work/gray.png" 30 20)" "64 48: 21 21 21"

# Unchanged: a lens of negative width, refraction 1, a wave without amplitude, blur 0.
for steps in "--lens 32 24 -40 30 3" "--lens 0 0 128 96 1" "--wave 0 5 10" "--blur 0" \
    "--round -5 20"; do
    # shellcheck disable=SC2086
    run $steps "$work/same.ppm"
    cmp -s <(tail -c 9216 "$work/in.ppm") <(tail -c 9216 "$work/same.ppm") \
        || fail "$steps changed the photo"
done

# --edge: the photo becomes black edges on white; column 0 is always white.
run --edge "$work/edge.ppm"
expect "edge column 0" "$(picture "$work/edge.ppm" 0 10)" "64 48: 255 255 255"

# Range errors name the parameter and its range.
for bad in "--blur 11:radius '11' is not an integer from 0 to 10" \
    "--wave 5 5 361:phase '361' is not an integer from 0 to 360" \
    "--shadow 5 21 4:offset x '21' is not an integer from -20 to 20" \
    "--shadow 5 4 4 red:colour 'red' is not a colour RRGGBB" \
    "--lens 0 0 10 x 2:height 'x' is not an integer" \
    "--wave 5 5:--wave needs 3 parameter(s)"; do
    steps="${bad%%:*}"
    # shellcheck disable=SC2086
    if "$cli" "$work/in.ppm" $steps "$work/bad.ppm" 2>"$work/err"; then
        fail "$steps was accepted"
    else
        grep -qF -e "${bad#*:}" "$work/err" || fail "$steps: $(cat "$work/err")"
    fi
done

finish "all effect steps as expected"
