#!/usr/bin/env bash
# borderlux-cli writing DCX, JPEG 2000 and PSD: each file is opened by an independent reader
# (Pillow; for JPEG 2000 also OpenJPEG's own opj_decompress) and must hold the photo exactly,
# and what our reader reads back must too. The undescribed .iev, .lyr and .all types are
# refused with a reason.
#   test_cli_formats.sh path/to/borderlux-cli
set -euo pipefail
cli="$1"
python=/usr/bin/python3 # Pillow comes from Debian's python3-pil
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-cli-formats.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../util/test_util.sh"

# A 61 x 37 photo: a coded pattern (red 4 x, green 6 y, blue (x xor y) * 3) on the left, a flat
# colour on the right so that run-length coders meet runs as well as noise.
"$python" - "$work/photo.png" <<'PY'
import sys
from PIL import Image
w, h = 61, 37
im = Image.new("RGB", (w, h))
im.putdata([(4 * x % 256, 6 * y % 256, (x ^ y) * 3 % 256) if x < 40 else (200, 30, 90)
            for y in range(h) for x in range(w)])
im.save(sys.argv[1])
PY

# same A B: both pictures open with Pillow and have the same size and RGB pixels.
same() {
    "$python" - "$1" "$2" <<'PY'
import sys
from PIL import Image
a, b = (Image.open(p) for p in sys.argv[1:3])
a.load(); b.load()
if a.size != b.size:
    sys.exit("size %s, expected %s" % (b.size, a.size))
pa, pb = a.convert("RGB").tobytes(), b.convert("RGB").tobytes()
diff = sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3])
if diff:
    sys.exit("%d pixels differ" % diff)
PY
}

for ext in dcx jp2 j2k jpc j2c psd; do
    out="$work/out.$ext"
    if ! "$cli" "$work/photo.png" "$out" 2>"$work/err"; then
        fail "writing .$ext: $(cat "$work/err")"
        continue
    fi
    msg="$(same "$work/photo.png" "$out" 2>&1)" || fail "Pillow reading .$ext: $msg"
done

# OpenJPEG's own decoder takes both the JP2 file and the bare codestream.
for ext in jp2 j2k; do
    if opj_decompress -i "$work/out.$ext" -o "$work/opj-$ext.png" >"$work/err" 2>&1; then
        msg="$(same "$work/photo.png" "$work/opj-$ext.png" 2>&1)" || fail "opj_decompress .$ext: $msg"
    else
        fail "opj_decompress .$ext: $(tail -n 3 "$work/err")"
    fi
done

# Our reader takes back what our writer wrote (PSD has no reader of ours).
for ext in dcx jp2 j2k; do
    if "$cli" "$work/out.$ext" "$work/back-$ext.png" 2>"$work/err"; then
        msg="$(same "$work/photo.png" "$work/back-$ext.png" 2>&1)" || fail "reading .$ext back: $msg"
    else
        fail "reading .$ext back: $(cat "$work/err")"
    fi
done

# The vector, layer and combined picture files are refused before any work, with the reason.
for ext in iev lyr all; do
    status=0
    "$cli" "$work/photo.png" "$work/out.$ext" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail ".$ext: exit status $status, expected 2"
    grep -q "cannot write '$work/out.$ext': the vector, layer and combined picture files (.iev, .lyr, .all) have no public description" "$work/err" \
        || fail ".$ext: message '$(cat "$work/err")'"
    [ ! -e "$work/out.$ext" ] || fail ".$ext: a file was written"
done

finish "borderlux-cli formats: all checks passed"
