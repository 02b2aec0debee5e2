#!/usr/bin/env bash
# The player as a screen-saver host's display mode: drawn into a window it does not own, one
# instance per monitor, each started by the host at the same moment.
#
#   sound_race  four players started together leave one sound generator running, not one each
#   resize      the host resizes its window: the picture follows, fitted and centred, with no
#               band of an older frame left and nothing cut off
#
# Usage: shell_host_test.sh <case>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_session.sh"

case_name=$1

# host_window <width> <height> <x> <y>: a window as the host makes one for a monitor, over all
# others at that place; its X id in host_id, its process in host_pid.
hosts=0
host_window() {
    hosts=$((hosts + 1))
    local out="$session_work/host-$hosts.out"
    "$CFX_PREVIEW_HOST" "$1" "$2" --over "$3" "$4" >"$out" &
    host_pid=$!
    session_pids+=($host_pid)
    wait_for 60 test -s "$out" || fail "no host window"
    host_id=$(head -n1 "$out")
}

# The generators of this session's pack that still run: "cfxsound gen" started from the pack.
generators() {
    local pid n=0
    for pid in $(pgrep -x cfxsound); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$pack/cfxsound" ] || continue
        [ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" = "$pack/cfxsound gen " ] || continue
        [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" = Z ] || n=$((n + 1))
    done
    echo $n
}

at_most_one_generator() {
    [ "$(generators)" -le 1 ]
}

no_generator() {
    [ "$(generators)" -eq 0 ]
}

# players_together <count>: that many players in windows of their own side by side, started at
# the same moment as the host starts one per monitor; their pids in players, the windows' hosts in
# host_pids.
players_together() {
    local count=$1 i ids=()
    players=()
    host_pids=()
    for ((i = 0; i < count; i++)); do
        host_window 240 180 $((i * 250)) 0
        ids+=("$host_id")
        host_pids+=("$host_pid")
    done
    # Each player waits at the gate until it opens for all of them at once.
    rm -f "$session_work/gate"
    mkfifo "$session_work/gate"
    for ((i = 0; i < count; i++)); do
        sh -c ': <"$1"; exec "$2" -window-id "$3"' sh "$session_work/gate" "$player" "${ids[i]}" \
            >"$session_work/player-$i.out" 2>"$session_work/player-$i.err" &
        players+=($!)
    done
    sleep 0.5
    : >"$session_work/gate"
    # A player looks for the generator, and starts one, before it shows.
    for ((i = 0; i < count; i++)); do
        read -r x y w h < <(window_geometry "${ids[i]}")
        wait_picture "${w}x${h}+${x}+${y}" 60 || fail "player $i draws nothing in its window"
    done
}

test_sound_race() {
    local round count=4 i running
    # Each round after the first starts right after the generator of the one before was asked to
    # quit; on its own a round can miss the race, three seldom all do.
    for round in 1 2 3; do
        players_together $count
        note "round $round: $count players show; $(generators) generators run"
        # A generator that finds another one playing ends at once.
        wait_for 10 at_most_one_generator
        sleep 1
        running=$(generators)
        [ "$running" = 1 ] || fail "round $round: $running generators run for $count players started together"
        for ((i = 0; i < count; i++)); do
            kill -0 "${players[i]}" 2>/dev/null || fail "round $round: player $i ended"
            kill -TERM "${players[i]}"
        done
        for ((i = 0; i < count; i++)); do
            wait "${players[i]}" || fail "round $round: player $i ended with $?"
            kill "${host_pids[i]}"
        done
        "$pack/cfxsound" stop now || fail "the quit mode failed"
    done
}

# picture_box <shot> <region WxH+X+Y>: where the picture lies in the region, as "X Y W H" from the
# region's corner. A row or column of one colour is background; the picture is what lies between
# the first and the last row and column of more than one.
picture_box() {
    convert "$1" -crop "$2" +repage -depth 8 ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end])
    at = end
pixels = data[at + 1:]
w, h = int(fields[1]), int(fields[2])
def pixel(x, y): return pixels[(y * w + x) * 3:(y * w + x) * 3 + 3]
cols = [x for x in range(w) if len({pixel(x, y) for y in range(h)}) > 1]
rows = [y for y in range(h) if len({pixel(x, y) for x in range(w)}) > 1]
if not cols or not rows: print(0, 0, 0, 0)
else: print(cols[0], rows[0], cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1)
'
}

# within <a> <b> <tolerance>
within() {
    [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]
}

# fitted <width> <height>: the last shot's picture fills the window of that size as the frame is
# fitted to it: the picture's shape as at the start, as large as fits, centred.
fitted() {
    local w=$1 h=$2 fw fh
    shot resized >/dev/null
    read -r px py pw ph < <(picture_box "$session_work/resized.png" "${w}x${h}+100+100")
    if ((w * start_h > h * start_w)); then
        fh=$h fw=$(((h * start_w + start_h / 2) / start_h))
    else
        fw=$w fh=$(((w * start_h + start_w / 2) / start_w))
    fi
    within "$pw" "$fw" 2 && within "$ph" "$fh" 2 && within "$px" $(((w - fw) / 2)) 2 &&
        within "$py" $(((h - fh) / 2)) 2
}

test_resize() {
    write_settings
    host_window 320 240 100 100
    start_player -window-id "$host_id"
    wait_picture "320x240+100+100" 60 || fail "nothing drawn in the host's window"
    local a
    a=$(shot start)
    read -r px py start_w start_h < <(picture_box "$a" "320x240+100+100")
    note "at 320 x 240 the picture is $start_w x $start_h at $px $py"
    ((start_w * start_h > 0)) || fail "no picture in the host's window"
    # Wider, then narrower than the picture: bands at the sides, then above and below; back to
    # the start.
    local size w h until
    for size in 600x400 300x300 320x240; do
        w=${size%x*} h=${size#*x}
        xdotool windowsize "$host_id" "$w" "$h"
        wait_for 10 sh -c "xwininfo -id $host_id | grep -q 'Width: $w\$'" ||
            fail "the host's window did not become $size"
        # A shot and its reading take a while: the wait is counted in seconds, not in tries.
        until=$((SECONDS + 15))
        until fitted "$w" "$h" || ((SECONDS > until)); do sleep 0.2; done
        fitted "$w" "$h" || {
            read -r px py pw ph < <(picture_box "$session_work/resized.png" "${w}x${h}+100+100")
            fail "in a window of $size the picture is $pw x $ph at $px $py"
        }
        note "in a window of $size the picture fits"
    done
    kill -0 "$player_pid" || fail "the player ended"
}

case "$case_name" in
    *) start_session 24 ;;
esac
"test_$case_name"
note "passed"
