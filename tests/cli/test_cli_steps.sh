#!/usr/bin/env bash
# borderlux-cli steps on real files. Pictures are binary PPMs, so every pixel can be checked.
#   test_cli_steps.sh path/to/borderlux-cli
set -euo pipefail
cli="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-cli-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../util/test_util.sh"

# A 64 x 48 photo whose pixel (x, y) is red x, green y, blue 7.
coded_ppm "$work/in.ppm" 64 48

# No steps: the photo comes out exactly.
"$cli" "$work/in.ppm" "$work/copy.ppm" 2>/dev/null
cmp -s <(tail -c 9216 "$work/in.ppm") <(tail -c 9216 "$work/copy.ppm") || fail "plain copy changed pixels"

# --resample with -1 keeping the proportion. Reducing 64 -> 32 with linear: column 0 sits on
# source column 0 (weights 126, 64 x 2 mirrored, 2 x 2: the mean stays 0); the last column on
# source 63 with weights 126 (63), 64 (62), 64 (63 mirrored), 2 (61), 2 (62 mirrored): 62.7 -> 62.
"$cli" "$work/in.ppm" --resample 32 -1 linear "$work/half.ppm" 2>/dev/null
expect "resample size" "$(size "$work/half.ppm")" "32 24"
expect "resample top-left" "$(pixel "$work/half.ppm" 0 0)" "0 0 7"
expect "resample bottom-right" "$(pixel "$work/half.ppm" 31 23)" "62 46 7"
"$cli" "$work/in.ppm" --resample 0 96 fastlinear "$work/tall.ppm" 2>/dev/null
expect "resample height only" "$(size "$work/tall.ppm")" "64 96"

# --select limits --negative to the rectangle (inclusive); --select-none lifts it.
"$cli" "$work/in.ppm" --select 2 3 5 6 --negative "$work/neg.ppm" 2>/dev/null
expect "negative inside" "$(pixel "$work/neg.ppm" 2 3)" "253 252 248"
expect "negative corner inside" "$(pixel "$work/neg.ppm" 5 6)" "250 249 248"
expect "outside kept" "$(pixel "$work/neg.ppm" 6 6)" "6 6 7"
expect "outside kept" "$(pixel "$work/neg.ppm" 2 7)" "2 7 7"
"$cli" "$work/in.ppm" --select 2 3 5 6 --select-none --negative "$work/all.ppm" 2>/dev/null
expect "negative everywhere" "$(pixel "$work/all.ppm" 60 40)" "195 215 248"

# --undo goes back over an effect: the run keeps the undo snapshots it will need.
"$cli" "$work/in.ppm" --mosaic 5 --undo "$work/undone.ppm" 2>/dev/null
cmp -s <(tail -c 9216 "$work/in.ppm") <(tail -c 9216 "$work/undone.ppm") || fail "--undo did not restore the photo"
"$cli" "$work/in.ppm" --gray --mosaic 5 --undo "$work/grey.ppm" 2>/dev/null
expect "undo keeps the earlier step" "$(pixel "$work/grey.ppm" 60 40)" "$(pixel "$work/in.ppm" 60 40 | awk '{ g = int((21 * $1 + 71 * $2 + 8 * $3) / 100); print g, g, g }')"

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
bad "borderlux-cli: --resample: unknown filter 'cubic'" --resample 10 10 cubic
bad "borderlux-cli: --resample: width 'ten' is not an integer" --resample ten 10 linear
bad "borderlux-cli: --resample: width and height cannot both be negative" --resample -1 -1 linear
bad "borderlux-cli: --select: right 'x' is not an integer" --select 0 0 x 4
bad "borderlux-cli: --select: the rectangle 100,100 - 120,120 lies outside the 64 x 48 photo" --select 100 100 120 120
bad "--select needs 4 parameter(s)" --select 1 2

finish "all borderlux-cli checks passed"
