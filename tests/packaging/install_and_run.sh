#!/usr/bin/env bash
# Installs the build tree into an empty prefix and uses the result as a desktop would:
# - the desktop entry and the AppStream file pass desktop-file-validate and appstreamcli;
# - the icon is there in every hicolor size (PNG of that size) and as SVG;
# - `man` shows both manual pages, borderlux-cli's listing its options and steps;
# - <prefix>/bin/borderlux-cli prints its version and frames the sample photo with a frame of
#   the installed library, writing the same bytes as the build tree's program;
# - <prefix>/bin/borderlux starts offscreen with the sample photo as its argument (it opens
#   it: the work file appears), and quits on SIGTERM with status 0, keeping its settings.
# Every program runs from another folder, so only the link in bin/ leads it to its library.
#   install_and_run.sh CMAKE BUILD_DIR PREFIX
set -euo pipefail
cmake="$1"
build="$2"
prefix="$3"
# shellcheck source=../util/test_util.sh
source "$(dirname "$0")/../util/test_util.sh"

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
work="$prefix/work"
mkdir -p "$work"
cd "$work"

share="$prefix/share"
desktop="$share/applications/borderlux.desktop"
metainfo="$share/metainfo/example.borderlux.Borderlux.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli refused $metainfo: $(cat "$work/appstream.log")"
for line in "Exec=borderlux %f" "GenericName=Photo Frame Editor" "Categories=Graphics;Photography;" \
    "Icon=borderlux"; do
    grep -qx "$line" "$desktop" || fail "desktop entry lacks '$line'"
done
for type in image/jpeg image/png image/bmp image/gif image/tiff image/webp image/heic image/heif \
    image/avif; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "desktop entry does not open $type"
done

[ -s "$share/icons/hicolor/scalable/apps/borderlux.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/borderlux.png"
    got="$(python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png" 2>&1)"
    [ "$got" = "${size}x${size}" ] || fail "$png: $got"
done

for page in borderlux-cli borderlux; do
    text="$(MANWIDTH=100 man -M "$share/man" -P cat "$page" 2>"$work/man.log")" ||
        fail "man $page failed: $(cat "$work/man.log")"
    [ ! -s "$work/man.log" ] || fail "man $page warned: $(cat "$work/man.log")"
    case "$page" in
    borderlux-cli)
        for word in --out-dir --jobs --apply --quality "EXIT STATUS"; do
            grep -q -- "$word" <<<"$text" || fail "man borderlux-cli does not mention $word"
        done
        ;;
    esac
done

lib="$prefix/lib/borderlux"
version="$("$prefix/bin/borderlux-cli" --version)" || fail "borderlux-cli --version failed"
[[ "$version" == "borderlux-cli 6.71"* ]] || fail "version: $version"
"$prefix/bin/borderlux-cli" "$lib/sample/sample.jpg" --apply "$lib/frames/free/a001.png" \
    "$work/framed.jpg" || fail "the installed borderlux-cli could not frame the sample photo"
"$build/program/borderlux-cli" "$build/program/sample/sample.jpg" \
    --apply "$build/program/frames/free/a001.png" "$work/framed-build.jpg"
cmp -s "$work/framed.jpg" "$work/framed-build.jpg" ||
    fail "the installed program frames differently from the build tree's"

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_DATA_HOME"
"$prefix/bin/borderlux" "$lib/sample/sample.jpg" 2>"$work/gui.log" &
pid=$!
for _ in $(seq 1 600); do
    [ -f "$XDG_DATA_HOME/Borderlux/workfile.jpg" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -f "$XDG_DATA_HOME/Borderlux/workfile.jpg" ]; then
    cmp -s "$XDG_DATA_HOME/Borderlux/workfile.jpg" "$lib/sample/sample.jpg" ||
        fail "the work file is not the sample photo"
else
    fail "borderlux did not open the photo it was given: $(cat "$work/gui.log")"
fi
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "borderlux ended with status $status on SIGTERM: $(cat "$work/gui.log")"
[ -s "$XDG_CONFIG_HOME/Borderlux/borderlux.ini" ] || fail "borderlux did not keep its settings"

# What failed stays for a look.
[ "$failures" -ne 0 ] || rm -rf "$prefix"
finish "installed programs: all checks passed"
