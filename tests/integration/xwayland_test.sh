# The player under a Wayland compositor, as a Wayland desktop runs it: through XWayland. A
# headless weston of the test's own, with XWayland and its screenshot protocol, in the session's
# private runtime folder; what the compositor shows is read back with weston-screenshooter.
# Skipped (exit code 77) where weston or XWayland is not installed.
#   xwayland_test.sh windowed|preview|saver
#
# Needs: CFX_BUILD, CFX_FIXTURE_PACK, CFX_PREVIEW_HOST (shell_preview_host).

source "$(dirname "$0")/shell_session.sh"

case_name=$1
title="Chromaflux 9 Lumivex Pack"
output_width=1280 output_height=800
# The compositor's panel along the top shows a clock: screenshots are compared below it.
below_panel="${output_width}x$((output_height - 40))+0+40"

for tool in weston Xwayland weston-screenshooter xwininfo compare; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed"
        exit 77
    }
done

# start_weston: the compositor on a socket in the session's runtime folder; its XWayland comes up
# on the first X connection, on a display number weston picks; DISPLAY and WAYLAND_DISPLAY point
# there.
start_weston() {
    session_folders
    weston --backend=headless-backend.so --use-pixman --width=$output_width \
        --height=$output_height --xwayland --socket=cfx-wayland --debug --idle-time=0 \
        >"$session_work/weston.log" 2>&1 &
    weston_pid=$!
    session_pids+=($weston_pid)
    wait_for 20 grep -q 'xserver listening on display' "$session_work/weston.log" || {
        cat "$session_work/weston.log" >&2
        fail "weston did not start XWayland"
    }
    export WAYLAND_DISPLAY=cfx-wayland
    export DISPLAY
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
        "$session_work/weston.log" | head -n1)
    [ -n "$DISPLAY" ] || fail "no display in weston's log"
    session_pack
}

compositor_alive() {
    [ "$weston_pid" -gt 0 ] && kill -0 "$weston_pid" 2>/dev/null ||
        fail "weston ended: $(tail -n 5 "$session_work/weston.log")"
}

# wayland_shot <name>: what the compositor shows, as a picture; prints its path.
shots=0
wayland_shot() {
    local folder="$session_work/shots-$shots" file="$session_work/$1.png"
    shots=$((shots + 1))
    mkdir -p "$folder"
    (cd "$folder" && weston-screenshooter >/dev/null 2>&1) || fail "no screenshot from weston"
    mv "$folder"/wayland-screenshot*.png "$file" || fail "weston-screenshooter saved nothing"
    echo "$file"
}

# animates <region WxH+X+Y>: the compositor shows a picture there (more than 200 colours) that
# changes from one screenshot to a later one. Waits up to 20 s for it.
animates() {
    local region=$1 i a b differing
    for ((i = 0; i < 20; i++)); do
        compositor_alive
        a=$(wayland_shot first)
        sleep 0.5
        b=$(wayland_shot second)
        if [ "$(colour_count "$a" "$region")" -gt 200 ]; then
            convert "$a" -crop "$region" +repage "$session_work/a.png"
            convert "$b" -crop "$region" +repage "$session_work/b.png"
            differing=$(pixels_differing "$session_work/a.png" "$session_work/b.png")
            [ "$differing" -gt 1000 ] && return 0
        fi
        sleep 0.5
    done
    note "colours $(colour_count "$a" "$region"), ${differing:-no} pixels changed"
    return 1
}

test_windowed() {
    write_supercfg 1 20 30 1 0
    start_player /w
    wait_window "$title" 30 || fail "no show window on XWayland"
    animates "$below_panel" || fail "the compositor shows no animated picture of the show"
    kill -0 "$player_pid" || fail "the player ended"
}

test_preview() {
    write_supercfg 1 20 0 0 0
    local out="$session_work/host.out"
    "$CFX_PREVIEW_HOST" 320 240 >"$out" &
    session_pids+=($!)
    wait_for 30 test -s "$out" || fail "no host window"
    start_player /p "$(head -n1 "$out")"
    animates "$below_panel" || fail "the compositor shows no animated preview"
}

# The screen saver's window goes over the whole output, outside the compositor's window
# management, and the compositor stays up: it must not be asked to make that window full screen.
test_saver() {
    write_supercfg 1 20 -1 0 0
    start_player /s
    wait_window "$title" 30 || fail "no screen saver window on XWayland"
    wait_for 20 sh -c "xwininfo -id $found_window | grep -q 'Width: $output_width'" ||
        fail "the screen saver does not cover the output: $(window_geometry "$found_window")"
    [ "$(window_geometry "$found_window")" = "0 0 $output_width $output_height" ] ||
        fail "the screen saver is at $(window_geometry "$found_window")"
    # A full-screen request would have reached the compositor by now.
    wayland_shot saver >/dev/null
    compositor_alive
    kill -0 "$player_pid" || fail "the screen saver ended"
}

start_weston
case "$case_name" in
    windowed) test_windowed ;;
    preview) test_preview ;;
    saver) test_saver ;;
    *) fail "no case $case_name" ;;
esac
