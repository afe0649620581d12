#!/usr/bin/env bash
# The Color Adjust steps of borderlux-cli on real files: what each step's parameters mean (the
# dialog's values), the optional parts (--gamma's channels, --equalize's R,G,B triples and
# --equalize-on, --fft-color and --fft-mask), a selection limiting them, and their argument
# errors. Pictures are binary PPMs, so every pixel can be checked.
#   test_colour_cli.sh path/to/borderlux-cli
set -euo pipefail
source "$(dirname "$0")/../util/test_util.sh"
cli="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-colour-cli.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# in.ppm: pixel (x, y) is red x, green y, blue 7; grey64.ppm: 8 x 8 of grey 64;
# stripes.ppm: 64 x 64, columns alternately 60 and 200 (one frequency); mask.png: 64 x 64
# black with the two stripe frequencies white, nomask.png the same all black.
coded_ppm "$work/in.ppm" 64 48
python3 - "$work" <<'PY'
import sys, zlib, struct
d = sys.argv[1]
def ppm(name, w, h, fn):
    with open(f"{d}/{name}", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(bytes(v for y in range(h) for x in range(w) for v in fn(x, y)))
def png(name, w, h, fn):
    raw = b"".join(b"\0" + bytes(fn(x, y) for x in range(w)) for y in range(h))
    def chunk(t, data):
        c = t + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)
    with open(f"{d}/{name}", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
ppm("grey64.ppm", 8, 8, lambda x, y: (64, 64, 64))
ppm("stripes.ppm", 64, 64, lambda x, y: (200, 200, 200) if x % 2 else (60, 60, 60))
# Alternating columns: the frequency at the left and right ends of the centred spectrum's middle row.
png("mask.png", 64, 64, lambda x, y: 255 if y == 32 and x in (0, 63) else 0)
png("nomask.png", 64, 64, lambda x, y: 0)
PY

run() { "$cli" "$@" 2>/dev/null; }

# Contrast -100 makes each channel its mean (red 0..63: 31, green 0..47: 23, blue 7); the
# brightness is added after it.
run "$work/in.ppm" --contrast -100 20 "$work/c.ppm"
expect "contrast -100, brightness 20" "$(pixel "$work/c.ppm" 5 40)" "51 43 27"
run "$work/in.ppm" --rgb 10 -5 300 "$work/rgb.ppm" && fail "--rgb 300 accepted"
run "$work/in.ppm" --rgb 10 -5 255 "$work/rgb.ppm"
expect "rgb offsets" "$(pixel "$work/rgb.ppm" 20 3)" "30 0 255"

# Gamma 2.0 maps 64 to 128 on the channels named, all three without them.
run "$work/grey64.ppm" --gamma 2.0 "$work/g.ppm"
expect "gamma all channels" "$(pixel "$work/g.ppm" 1 1)" "128 128 128"
run "$work/grey64.ppm" --gamma 2.0 rb "$work/g.ppm"
expect "gamma red and blue" "$(pixel "$work/g.ppm" 1 1)" "128 64 128"

# Equalization: the lower threshold per channel (R,G,B), then the levels; --equalize-on on a
# uniform picture keeps grey 64 (inside Low 0 .. High 250).
run "$work/in.ppm" --equalize 20,0,0 255 0 255 "$work/e.ppm"
expect "threshold red 20" "$(pixel "$work/e.ppm" 20 30)" "0 30 7"
expect "threshold red 20, 21 stays" "$(pixel "$work/e.ppm" 21 30)" "21 30 7"
run "$work/grey64.ppm" --equalize 0 255 0 255 --equalize-on "$work/eq.ppm"
expect "equalize uniform grey" "$(pixel "$work/eq.ppm" 3 3)" "64 64 64"

# FFT: grey unless --fft-color; unmarked, forth and back stretches each channel to 0..255; the
# stripes' frequency marked in the mask removes them, leaving a flat picture.
run "$work/in.ppm" --fft "$work/f.ppm"
read -r r g b <<<"$(pixel "$work/f.ppm" 10 10)"
[ "$r" = "$g" ] && [ "$g" = "$b" ] || fail "--fft gave a colour pixel: $r $g $b"
run "$work/stripes.ppm" --fft --fft-color --fft-mask "$work/nomask.png" "$work/s0.ppm"
expect "unmarked stripes stretched" "$(pixel "$work/s0.ppm" 0 5) $(pixel "$work/s0.ppm" 1 5)" \
    "0 0 0 255 255 255"
run "$work/stripes.ppm" --fft --fft-mask "$work/mask.png" "$work/s1.ppm"
[ "$(pixel "$work/s1.ppm" 0 5)" = "$(pixel "$work/s1.ppm" 1 5)" ] \
    || fail "the marked stripes stayed: $(pixel "$work/s1.ppm" 0 5) and $(pixel "$work/s1.ppm" 1 5)"

# A selection limits a step to its rectangle.
run "$work/grey64.ppm" --select 0 0 3 3 --gamma 2.0 "$work/sel.ppm"
expect "inside the selection" "$(pixel "$work/sel.ppm" 2 2)" "128 128 128"
expect "outside the selection" "$(pixel "$work/sel.ppm" 6 6)" "64 64 64"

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
bad "--gamma: channels 'rx' are not letters r, g and b" --gamma 2.0 rx
bad "--gamma: channels 'rr' are not letters r, g and b" --gamma 2.0 rr
bad "--equalize: lower threshold '1,2' is not an integer from 0 to 255" --equalize 1,2 255 0 255
bad "--equalize: high level '256' is not an integer from 0 to 255" --equalize 0 255 0 256
bad "--fft: cannot read '$work/missing.png'" --fft --fft-mask "$work/missing.png"

finish "all colour step checks passed"
