#!/usr/bin/env bash
# End-to-end tests of the SuperCfg dialog and the About box: the real cfxplayer on an X server
# of its own, driven with xdotool (keys, and clicks at the controls' places worked out from the
# template in dialog units and the dialog's size), checked in the files it writes.
# Usage: dialogs_supercfg_test.sh <case>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_session.sh"
. "$here/dialog_controls.sh"

case_name=$1
title="Chromaflux 9 Lumivex Pack"
# open_supercfg [GDK_SCALE]: starts the dialog (with that desktop scale in the environment when
# given) and waits until it is placed; its window in dialog_window, its client area in dialog_x,
# dialog_y, dialog_w, dialog_h, its base units in base_x, base_y.
open_supercfg() {
    if [ -n "${1:-}" ]; then
        GDK_SCALE=$1 start_player
    else
        start_player
    fi
    wait_window "$title" 30 || fail "no SuperCfg dialog"
    dialog_window=$found_window
    dialog_placed "$dialog_window"
    # Template 1006 is 243 × 153 dialog units.
    base_units_from_size 24300 15300
    focus "$dialog_window"
}

click_ok() { click_control 9 9 68 15; }
click_audio_expert() { click_control 87 9 68 15; }
click_video_expert() { click_control 165 9 68 15; }
click_preview_movie() { click_control 9 127 105 15; }

# keys <key...>: pressed one after another into the focused window.
keys() {
    xdotool key --delay 60 "$@"
}

# Tab from OK to the movie slider: Audio expert, Video expert, Once, Random Chain, interval
# slider, movie slider (the group box and the statics take no focus).
to_movie_slider() { keys Tab Tab Tab Tab Tab Tab; }

# expect_exit <code>: the player started last ends by itself with the code.
expect_exit() {
    player_exit_code 30
    local got=$?
    [ $got -eq "$1" ] || fail "exit code $got, expected $1"
}

field() {
    sed -n "s/.*$1 \(-\?[0-9]*\).*/\1/p" "$data/supercfg.bin"
}

expect_field() {
    [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', expected $2: $(cat "$data/supercfg.bin")"
}

test_never() {
    local dpi width_at_96=0
    for dpi in 96 192; do
        note "Seconds 45 opens at (never) and OK stores -1 (Xft.dpi $dpi)"
        # The desktop's scale from the X resource database, as desktops set it.
        echo "Xft.dpi: $dpi" | xrdb -merge
        write_supercfg 3 20 45 1 0
        open_supercfg
        save_dialog_shot "supercfg_dialog_${dpi}dpi" "$dialog_window"
        if [ $dpi = 96 ]; then
            width_at_96=$dialog_w
        else
            [ $((dialog_w * 10)) -ge $((width_at_96 * 19)) ] ||
                fail "at 192 dpi the dialog is $dialog_w wide, at 96 dpi $width_at_96"
        fi
        click_ok
        expect_exit 0
        expect_field Seconds -1
        expect_field Actrec 3
    done
}

test_movie() {
    note "a preview 400 wide runs and has registered itself"
    write_settings max_mouse_move=2
    write_supercfg 1 20 3600 0 0
    "$CFX_PREVIEW_HOST_TOOL" --size 400x300 -- "$player" /p >"$session_work/host.out" 2>&1 &
    session_pids+=($!)
    wait_for 30 preview_registered ||
        fail "the preview did not register its window"
    [ "$(playlist_index 5)" = 0 ] || fail "movie 5 was loaded before"
    note "the movie slider moved by four (keys at 192 dpi), then OK"
    open_supercfg 2
    to_movie_slider
    keys Right Right Right Right
    click_ok
    expect_exit 0
    expect_field Actrec 5
    note "the preview changes to movie 5"
    wait_for 20 sh -c "sed -n 's/^No 5 .* ti *\([0-9]*\).*/\1/p' '$data/playlist.bin' | grep -qx 1" ||
        fail "the preview did not load movie 5"
}

test_escape() {
    note "Esc saves what the controls show: Once cleared, Random Chain set, interval a page on"
    write_supercfg 2 20 30 1 0
    open_supercfg
    keys Tab Tab Tab space Tab space Tab Next
    keys Escape
    expect_exit 0
    expect_field Once 0
    expect_field Playmode 1
    expect_field Seconds 180  # position 13 (30 s) and a page of 5 on: 18
    expect_field Actrec 2
    note "the close box saves too"
    write_supercfg 2 20 30 1 0
    open_supercfg
    keys Tab Tab Tab Tab Tab Tab Home
    # openbox's Alt+F4 asks the window to close, as its close box does.
    keys alt+F4
    expect_exit 0
    expect_field Actrec 1
}

test_preview_movie() {
    note "Preview Movie with Once set: a full show that moves the movie on, then the slider shows it"
    write_settings max_mouse_move=2
    write_supercfg 2 20 3600 1 0
    open_supercfg
    click_preview_movie
    # The show takes the whole screen; a key ends it.
    read -r sw sh < <(screen_size)
    wait_for 30 sh -c "xwininfo -root -tree | grep -q '\"$title\".* ${sw}x${sh}+'" ||
        fail "no full-screen show"
    sleep 1.5
    keys x
    wait_for 30 sh -c "! xwininfo -root -tree | grep -q '\"$title\".* ${sw}x${sh}+'" ||
        fail "the show did not end"
    expect_field Actrec 3
    # OK stores what the slider shows: the next movie, not the one the dialog opened with.
    wait_window "$title" 10 || fail "the dialog went away"
    focus "$dialog_window"
    click_ok
    expect_exit 0
    expect_field Actrec 3
    expect_field Once 1
}

test_experts() {
    note "Audio expert saves first, opens the sound dialog in another process and stays open"
    write_supercfg 2 20 30 1 0
    open_supercfg
    keys Tab Tab Tab space  # Once cleared
    click_audio_expert
    wait_window "CFX Sound Configure" 30 || fail "no sound dialog"
    expect_field Once 0
    kill -0 "$player_pid" 2>/dev/null || fail "the SuperCfg dialog went away"
    note "Video expert opens the Configure dialog without waiting for it"
    focus "$dialog_window"
    click_video_expert
    wait_other_window "$title" "$dialog_window" || fail "no Configure dialog"
    local configure=$found_window
    focus "$dialog_window"
    keys Escape
    expect_exit 0
    expect_field Once 0
    windows_named "$title" | grep -q "^$configure\$" || fail "the Configure dialog ended with it"
    windows_named "CFX Sound Configure" | grep -q . || fail "the sound dialog ended with it"
}

# The viewable windows of the session, by id.
window_list() {
    xwininfo -root -tree | awk '/"/ {print $1}' | while read -r id; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
    done | sort
}

test_bad() {
    note "no sound player: Audio expert does nothing visible and nothing breaks"
    rm -f "$pack/cfxsound"
    write_supercfg 2 20 30 1 0
    open_supercfg
    local before after
    before=$(window_list)
    click_audio_expert
    sleep 1
    after=$(window_list)
    [ "$before" = "$after" ] || fail "Audio expert changed the screen: $before / $after"
    kill -0 "$player_pid" 2>/dev/null || fail "the dialog went away"

    note "a save that fails: the dialog stays and keeps working"
    # A folder in the file's place refuses the write for any user (root too, where a read-only
    # pack folder would not).
    rm -f "$data/supercfg.bin"
    mkdir -p "$data/supercfg.bin/kept"
    focus "$dialog_window"
    click_audio_expert
    # From Audio expert, which the click gave the focus, on to the movie slider.
    keys Tab Tab Tab Tab Tab End
    sleep 0.5
    kill -0 "$player_pid" 2>/dev/null || fail "the failed save ended the dialog"
    rm -rf "$data/supercfg.bin"
    click_ok
    expect_exit 0
    expect_field Actrec 20

    note "the dialog opened twice: both work, each saves what it shows"
    write_supercfg 2 20 30 1 0
    start_player
    first_pid=$player_pid
    wait_window "$title" 30 || fail "no first dialog"
    local first=$found_window
    start_player
    wait_other_window "$title" "$first" || fail "no second dialog"
    local second=$found_window
    focus "$second"
    keys Tab Tab Tab Tab Tab Tab End Return
    expect_exit 0
    expect_field Actrec 20
    player_pid=$first_pid
    focus "$first"
    keys Tab Tab Tab Tab Tab Tab Home Return
    expect_exit 0
    expect_field Actrec 1
}

about_at_scale() {
    local scale=$1
    note "the About box from the windowed show's menu at scale $scale; moving it repaints the show"
    write_supercfg 1 20 3600 1 0
    GDK_SCALE=$scale start_player /w
    wait_window "$title" 30 || fail "no show window"
    local show=$found_window
    wait_for 20 sh -c "xwininfo -id $show | grep -q 'Width: [1-9][0-9][0-9]'" ||
        fail "the window never got the frame size"
    sleep 1
    read -r x y w h < <(window_geometry "$show")
    focus "$show"
    # The menu bar's first title, then "About", the second line of its popup.
    xdotool mousemove --sync $((x + 12)) $((y + 10)) click 1
    sleep 0.4
    xdotool mousemove --sync $((x + 40)) $((y + 20 + 3 + 8 + 8)) click 1
    local about="" i
    for ((i = 0; i < 100; i++)); do
        # xdotool names windows in decimal, xwininfo in hexadecimal.
        about=$(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null |
            grep -v "^$((show))\$" | head -n1)
        [ -n "$about" ] && break
        sleep 0.1
    done
    [ -n "$about" ] || fail "no About box"
    save_dialog_shot "about_box_$((96 * scale))dpi" "$about"
    read -r ax ay aw ah < <(window_geometry "$about")
    local region="$((aw / 2))x$((ah / 2))+$((ax + aw / 4))+$((ay + ah / 4))"
    local picture boxed
    boxed=$(colour_count "$(shot about-over)" "$region")
    local nx ny nw nh
    for ((i = 0; i < 50; i++)); do
        xdotool windowmove "$about" $((x + 10)) $((y + 30))
        sleep 0.2
        read -r nx ny nw nh < <(window_geometry "$about")
        [ "$nx" != "$ax" ] && break
    done
    [ "$nx" != "$ax" ] || fail "the About box did not move"
    sleep 0.5
    picture=$(shot about-moved)
    # The box's grey face and text give few colours; the show's picture many.
    [ "$(colour_count "$picture" "$region")" -gt $((boxed * 4 + 100)) ] ||
        fail "the show was not painted again where the box was ($region, $boxed colours before)"
    focus "$about"
    keys Return
    wait_for 10 sh -c "! xwininfo -id $about 2>/dev/null | grep -q IsViewable" ||
        fail "the About box did not close"
    focus "$show"
    keys Escape
    expect_exit 0
}

test_about() {
    about_at_scale 1
    about_at_scale 2
}

start_session 24
"test_$case_name"
