#!/usr/bin/env bash
# The made-up operation of the test builds through borderlux-cli: listed by --help, run as a
# step (honouring a selection like every processing-frame operation), and its range errors.
#   test_made_up_cli.sh path/to/borderlux-cli-made-up
set -euo pipefail
cli="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-made-up.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../util/test_util.sh"

# A 4 x 2 photo, every pixel red 10, green 20, blue 30.
printf 'P6\n4 2\n255\n' >"$work/in.ppm"
for _ in 1 2 3 4 5 6 7 8; do printf '\x0a\x14\x1e'; done >>"$work/in.ppm"
blue() { # FILE X Y
    local w=4
    od -An -tu1 -j $(($(wc -c <"$1") - 24 + 3 * ($3 * w + $2) + 2)) -N1 "$1" | tr -d ' '
}

help="$("$cli" --help)"
grep -q -- '--made-up-tint AMOUNT \[OFFSET\]' <<<"$help" || fail "--help does not list the step"
grep -q 'add AMOUNT + OFFSET to the blue' <<<"$help" || fail "--help does not describe the step"

# 30 + 7 + 2 = 39 inside the selected column 1, 30 elsewhere.
"$cli" "$work/in.ppm" --select 1 0 1 1 --made-up-tint 7 2 "$work/out.ppm"
[ "$(blue "$work/out.ppm" 1 0)" = 39 ] || fail "selected pixel: $(blue "$work/out.ppm" 1 0)"
[ "$(blue "$work/out.ppm" 1 1)" = 39 ] || fail "selected pixel: $(blue "$work/out.ppm" 1 1)"
[ "$(blue "$work/out.ppm" 0 0)" = 30 ] || fail "pixel outside: $(blue "$work/out.ppm" 0 0)"
# The optional OFFSET left out takes its default, 0.
"$cli" "$work/in.ppm" --made-up-tint 50 "$work/all.ppm"
[ "$(blue "$work/all.ppm" 3 1)" = 80 ] || fail "default offset: $(blue "$work/all.ppm" 3 1)"

bad() { # expected-text args...
    local want="$1" err status=0
    shift
    err="$("$cli" "$work/in.ppm" "$@" "$work/bad.ppm" 2>&1 >/dev/null)" || status=$?
    [ "$status" -eq 2 ] || fail "'$*' ended with $status, expected 2"
    [ ! -e "$work/bad.ppm" ] || fail "'$*' wrote a file"
    [ "$err" = "$want" ] || fail "'$*' said '$err', expected '$want'"
}
bad "borderlux-cli: --made-up-tint: amount '51' is not an integer from 0 to 50" --made-up-tint 51
bad "borderlux-cli: --made-up-tint: amount '-1' is not an integer from 0 to 50" --made-up-tint -1
bad "borderlux-cli: --made-up-tint: amount 'lots' is not an integer from 0 to 50" --made-up-tint lots
bad "borderlux-cli: --made-up-tint: offset '11' is not an integer from -10 to 10" --made-up-tint 1 11
bad "borderlux-cli: --made-up-tint needs 1 parameter(s)" --made-up-tint

finish "the made-up operation is a working borderlux-cli step"
