#!/usr/bin/env bash
# The player as a screen-saver host's display mode: drawn into a window it does not own, one
# instance per monitor, each started by the host at the same moment.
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

case "$case_name" in
    *) start_session 24 ;;
esac
"test_$case_name"
note "passed"
