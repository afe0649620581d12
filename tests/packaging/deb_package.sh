#!/usr/bin/env bash
# Builds the Debian package from the build tree (cpack -G DEB) and checks what it holds: the
# program folder below /usr/lib/borderlux with its links in /usr/bin, the desktop files, and
# dependencies on the runtime packages of every library the programs load.
#   deb_package.sh CPACK BUILD_DIR WORK_DIR
set -euo pipefail
cpack="$1"
build="$2"
work="$3"
# shellcheck source=../util/test_util.sh
source "$(dirname "$0")/../util/test_util.sh"

rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
deb="$(ls "$work"/borderlux_*.deb)"

[ "$(dpkg-deb -f "$deb" Package)" = borderlux ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 \
    libjpeg62-turbo libpng16-16 libssl3 libsane1 libopenjp2-7 libheif1 libexiv2-27 \
    qt6-image-formats-plugins \
    fonts-liberation; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "no dependency on $package: $depends"
done

dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$work/files"
for entry in "./usr/bin/borderlux -> ../lib/borderlux/borderlux" \
    "./usr/bin/borderlux-cli -> ../lib/borderlux/borderlux-cli" \
    ./usr/lib/borderlux/borderlux ./usr/lib/borderlux/borderlux-cli \
    ./usr/lib/borderlux/frames/f.dat ./usr/lib/borderlux/stamps/s.dat \
    ./usr/lib/borderlux/help.html ./usr/lib/borderlux/sample/sample.jpg \
    ./usr/share/applications/borderlux.desktop \
    ./usr/share/metainfo/example.borderlux.Borderlux.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/borderlux.svg \
    ./usr/share/icons/hicolor/48x48/apps/borderlux.png \
    ./usr/share/man/man1/borderlux-cli.1 ./usr/share/man/man1/borderlux.1; do
    grep -qxF "$entry" "$work/files" || fail "the package lacks $entry"
done
! grep -q '/\.generated$' "$work/files" || fail "the build stamp is in the package"

# What failed stays for a look.
[ "$failures" -ne 0 ] || rm -rf "$work"
finish "Debian package: all checks passed"
