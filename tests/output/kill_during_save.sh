#!/usr/bin/env bash
# Saving over a photo and being killed (kill -9) at random moments of the write: afterwards the
# photo must always be the old picture or the complete new one, byte for byte, and on a file
# system with unnamed temporary files (ext4, tmpfs, xfs, btrfs) nothing else may be left in the
# photo's folder.
#
#   kill_during_save.sh FRAME_TOOL [KILLS]
#
# Runs KILLS (default 40) kills in a folder under $TMPDIR (or /tmp) and, where /dev/shm is a
# tmpfs, 30 more there. The picture is a 1600 x 1200 PNG, whose rows go to the file while they
# are encoded, so most kills land in the middle of the write.
set -uo pipefail

tool="$1"
kills="${2:-40}"
width=1600
height=1200
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

now_ms() {
    date +%s%3N
}

# run_kills FOLDER COUNT
run_kills() {
    local base="$1" count="$2"
    local fs refs photos photo
    fs="$(stat -f -c %T "$base")"
    refs="$base/references"
    photos="$base/photos"
    photo="$photos/photo.png"
    mkdir -p "$refs" "$photos"
    # Two pictures that differ: one row more.
    "$tool" --make "$refs/a.png" "$width" "$height" || { fail "cannot make the first picture"; return; }
    "$tool" --make "$refs/b.png" "$width" $((height + 1)) || { fail "cannot make the second picture"; return; }

    # How long one replacing save takes here, start to end.
    cp "$refs/a.png" "$photo"
    local start end span
    start=$(now_ms)
    "$tool" --make "$photo" "$width" $((height + 1)) || { fail "an unkilled save failed"; return; }
    end=$(now_ms)
    span=$(((end - start) * 11 / 10 + 1))
    cmp -s "$photo" "$refs/b.png" || fail "an unkilled save did not write the new picture"

    local old_count=0 new_count=0 leftovers=0 i next delay pid stray
    for ((i = 1; i <= count; i++)); do
        # Write the picture the photo is not.
        if cmp -s "$photo" "$refs/a.png"; then
            old="$refs/a.png" new="$refs/b.png" next=$((height + 1))
        else
            old="$refs/b.png" new="$refs/a.png" next=$height
        fi
        delay=$((RANDOM * 32768 + RANDOM))
        delay=$((delay % span))
        "$tool" --make "$photo" "$width" "$next" &
        pid=$!
        sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null

        if cmp -s "$photo" "$old"; then
            old_count=$((old_count + 1))
        elif cmp -s "$photo" "$new"; then
            new_count=$((new_count + 1))
        else
            fail "kill $i after $delay ms on $fs: the photo is neither picture ($(stat -c %s "$photo") bytes)"
            cp "$old" "$photo"
        fi
        stray="$(find "$photos" -mindepth 1 ! -name photo.png)"
        if [ -n "$stray" ]; then
            leftovers=$((leftovers + 1))
            case "$fs" in
            ext2/ext3 | ext4 | tmpfs | xfs | btrfs)
                fail "kill $i after $delay ms on $fs left $(echo "$stray" | wc -l) files: $stray" ;;
            esac
            find "$photos" -mindepth 1 ! -name photo.png -delete
        fi
    done
    echo "$fs ($base): $count kills in the first $span ms of a save: $old_count old, $new_count new," \
        "$leftovers with files left behind"
}

work="$(mktemp -d "${TMPDIR:-/tmp}/bl-kill-save.XXXXXX")"
shm=""
cleanup() {
    rm -rf "$work"
    [ -n "$shm" ] && rm -rf "$shm"
}
trap cleanup EXIT

run_kills "$work" "$kills"
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && shm="$(mktemp -d /dev/shm/bl-kill-save.XXXXXX 2>/dev/null)"; then
    run_kills "$shm" 30
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok"
