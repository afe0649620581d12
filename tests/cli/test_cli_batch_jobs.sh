#!/usr/bin/env bash
# borderlux-cli --out-dir with several jobs, on real files:
# - --jobs 1, --jobs 4 and the default write the same bytes for every photo (JPEG written in
#   strips on several threads included);
# - one progress line per photo and a summary line;
# - Ctrl+C in the middle: status 130, every output there is whole (the same bytes as the
#   uninterrupted run), no temporary file left, the summary says what was not started.
#   test_cli_batch_jobs.sh path/to/borderlux-cli path/to/program-folder
set -euo pipefail
cli="$1"
program="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/borderlux-cli-jobs.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../util/test_util.sh
source "$(dirname "$0")/../util/test_util.sh"
frame="$program/frames/free/a001.png"

# Eight photos of different content and size; the 2000 x 1200 ones are large enough for the
# JPEG writer to encode in strips on several threads.
python3 - "$work" <<'PY'
import sys
for i, (w, h) in enumerate([(2000, 1200), (640, 480), (2000, 1200), (300, 500), (801, 601),
                            (1200, 900), (64, 48), (1024, 768)]):
    with open("%s/p%d.ppm" % (sys.argv[1], i), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        row = bytes(v for x in range(w) for v in ((x * (i + 3)) & 255, (x + i * 40) & 255, 90))
        f.write(b"".join(row[3 * (y % 7):] + row[:3 * (y % 7)] for y in range(h)))
PY
photos=()
for i in 0 1 2 3 4 5 6 7; do
    "$cli" "$work/p$i.ppm" "$work/p$i.jpg"
    photos+=("$work/p$i.jpg")
done

for run in "--jobs 1" "--jobs 4" ""; do
    out="$work/out${run// /}"
    # shellcheck disable=SC2086 # $run is empty or an option and its value
    "$cli" --out-dir "$out" $run --apply "$frame" "${photos[@]}" 2> "$work/log" ||
        fail "batch $run failed: $(cat "$work/log")"
    expect "progress lines of '$run'" "$(grep -c '^borderlux-cli: \[[1-8]/8\] .* -> ' "$work/log")" 8
    grep -q '^borderlux-cli: 8 done, 0 failed of 8 photos in [0-9.]* s ([0-9]* jobs\?)$' "$work/log" ||
        fail "no summary line for '$run': $(tail -1 "$work/log")"
done
for i in 0 1 2 3 4 5 6 7; do
    for other in "$work/out--jobs4" "$work/out"; do
        cmp -s "$work/out--jobs1/framed-p$i.jpg" "$other/framed-p$i.jpg" ||
            fail "framed-p$i.jpg of $other differs from one job's"
    done
done

# The numbers of --jobs, and --jobs outside a batch.
for bad in 0 -1 x 257 ""; do
    status=0
    "$cli" --out-dir "$work/bad" --jobs "$bad" "${photos[0]}" 2>/dev/null || status=$?
    expect "--jobs '$bad'" "$status" 2
done
status=0
"$cli" --jobs 2 "${photos[0]}" "$work/single.jpg" 2>/dev/null || status=$?
expect "--jobs without --out-dir" "$status" 2

# Ctrl+C after the first photo of a long batch.
many=()
for k in $(seq 0 47); do
    ln -s "$work/p$((k % 3)).jpg" "$work/m$k.jpg"
    many+=("$work/m$k.jpg")
done
"$cli" --out-dir "$work/stopped" --jobs 2 --apply "$frame" "${many[@]}" 2> "$work/stop.log" &
pid=$!
for _ in $(seq 1 600); do
    grep -q '^borderlux-cli: \[1/48\]' "$work/stop.log" 2>/dev/null && break
    sleep 0.05
done
kill -INT "$pid"
status=0
wait "$pid" || status=$?
expect "status after Ctrl+C" "$status" 130
grep -q '^borderlux-cli: interrupted; finishing the photos in progress$' "$work/stop.log" ||
    fail "no notice of the interruption"
summary="$(tail -1 "$work/stop.log")"
[[ "$summary" =~ ^borderlux-cli:\ interrupted:\ ([0-9]+)\ done,\ 0\ failed,\ ([0-9]+)\ not\ started\ of\ 48\ photos ]] ||
    fail "summary after Ctrl+C: $summary"
done="${BASH_REMATCH[1]:-0}"
[ "$done" -ge 1 ] && [ "$done" -lt 48 ] || fail "$done photos done after Ctrl+C"
expect "outputs after Ctrl+C" "$(find "$work/stopped" -name 'framed-*' | wc -l)" "$done"
expect "temporary files after Ctrl+C" "$(find "$work/stopped" -name '.*' -type f | wc -l)" 0
for out in "$work"/stopped/framed-m*.jpg; do
    k="${out##*framed-m}"
    k="${k%.jpg}"
    cmp -s "$out" "$work/out--jobs1/framed-p$((k % 3)).jpg" || fail "$out is not whole"
done

finish "cli batch jobs: all checks passed"
