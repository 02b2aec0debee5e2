#!/usr/bin/env bash
# End-to-end tests of the player: the real cfxplayer (and cfxsound) on an X server of their own,
# driven with xdotool and looked at in screenshots.
# Usage: shell_show_test.sh <case> <depth>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_session.sh"

case_name=$1
depth=$2
title="Chromaflux 9 Lumivex Pack"
box_title="Chromaflux 9"

# expect_box <code>: the exit-code box is up, with the program waiting on it; dismissed, the
# program ends with the code.
expect_box() {
    local code=$1
    wait_window "$box_title" 30 || fail "no box for exit code $code"
    kill -0 "$player_pid" 2>/dev/null || fail "the program did not wait on its box"
    local box=$found_window
    focus "$box"
    # The box ends as Return goes down; the release is sent on its own, so that it is sent even
    # when the box has gone meanwhile (else Return would stay held and repeat into later windows).
    xdotool keydown --window "$box" Return
    xdotool keyup Return
    if ! wait_for 5 sh -c "! kill -0 $player_pid"; then
        # Some window managers keep the focus away from a new box: press its button instead.
        read -r x y w h < <(window_geometry "$box")
        xdotool mousemove $((x + w / 2)) $((y + h - 30)) click 1
    fi
    player_exit_code 20
    local got=$?
    [ $got -eq "$code" ] || fail "exit code $got, expected $code"
}

# expect_no_box <code>: the program ends by itself with the code.
expect_no_box() {
    local code=$1
    player_exit_code 30
    local got=$?
    [ $got -eq "$code" ] || fail "exit code $got, expected $code (or it waited on a box)"
}

# exit_said <code> <text>: the player wrote one exit line on standard error, for that code, and
# it holds the text.
exit_said() {
    local lines count
    lines=$(grep '^cfxplayer: exit ' "$session_work/player.err")
    count=$(grep -c '^cfxplayer: exit ' "$session_work/player.err")
    [ "$count" = 1 ] || fail "$count exit lines for code $1: $lines"
    case "$lines" in
        "cfxplayer: exit $1: "*"$2"*) ;;
        *) fail "exit line '$lines', expected code $1 and '$2'" ;;
    esac
}

test_exit_codes() {
    note "--help: the usage on standard output, 0, no box"
    "$player" --help >"$session_work/help.out" 2>"$session_work/player.err" ||
        fail "--help ended with $?"
    head -n1 "$session_work/help.out" | grep -q '^Usage: cfxplayer' || fail "no usage: $(cat "$session_work/help.out")"
    grep -q '/s ' "$session_work/help.out" || fail "the usage does not list /s"
    ! grep -q '^cfxplayer: exit' "$session_work/player.err" || fail "--help wrote an exit line"
    note "unknown switches: 12 with a box"
    for switch in /x /b /; do
        start_player "$switch"
        expect_box 12
        exit_said 12 "unknown switch"
    done
    note "a quit signal ends the box and the program with the box's code"
    for signal in TERM INT; do
        start_player /x
        wait_window "$box_title" 30 || fail "no box for exit code 12"
        kill -"$signal" "$player_pid"
        player_exit_code 10
        got=$?
        [ $got -eq 12 ] || fail "SIG$signal over the box: exit code $got, expected 12"
        wait_for 5 sh -c "[ -z \"\$(windows_named '$box_title' 2>/dev/null)\" ]" ||
            [ -z "$(windows_named "$box_title")" ] || fail "SIG$signal left the box up"
    done
    note "the box ends with its owner"
    start_player /x
    wait_window "$box_title" 30 || fail "no box for exit code 12"
    kill -KILL "$player_pid"
    player_exit_code 10
    wait_for 5 sh -c "! ls -l /proc/[0-9]*/exe 2>/dev/null | grep -q -- '-> $player\$'" ||
        fail "the box outlived its owner"
    note "password request: 21, no box"
    start_player /a 77
    expect_no_box 21
    exit_said 21 "password request"
    note "preview without a host window: 24, no box"
    start_player /p
    expect_no_box 24
    exit_said 24 "preview"
    start_player /p 4242
    expect_no_box 24
    note "without a display the shows end at once with the display-failure code"
    local switch code
    for switch in /w:22 /s:23 "/t 2:23"; do
        code=${switch##*:}
        switch=${switch%:*}
        env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$player" $switch \
            >"$session_work/player.out" 2>"$session_work/player.err" &
        player_pid=$!
        expect_no_box "$code"
        exit_said "$code" "there is no display"
    done
    note "no switch, /c and /c with a handle open the SuperCfg dialog; Esc ends it with 0"
    for switch in "" /c /c:1234; do
        start_player $switch
        wait_window "$title" 30 || fail "no dialog for switch '$switch'"
        focus "$found_window"
        xdotool key Escape
        expect_no_box 0
        ! grep -q '^cfxplayer: exit' "$session_work/player.err" || fail "a normal end wrote an exit line"
    done
    note "no playlist: 10 with a box, even for the screen saver"
    cp "$data/playlist.bin" "$session_work/playlist.bin"
    printf 'Format 3\n' >"$data/playlist.bin"
    start_player /s
    expect_box 10
    exit_said 10 "$data/playlist.bin"
    cp "$session_work/playlist.bin" "$data/playlist.bin"
    note "no movie: 11 with a box"
    write_supercfg 1 20 30 0 0
    mv "$data/data.1" "$session_work/data.1"
    start_player /w
    expect_box 11
    exit_said 11 "movie 1 ($data/data.1) is missing"
    mv "$session_work/data.1" "$data/data.1"
}

# box_parts <picture of a box>: where its stop sign and its text are, as "red left top right
# bottom text_left centre": how many pixels are clearly red, the box around the reddish ones, the
# first column of dark text pixels in the sign's rows outside that box, and whether the sign's
# middle is white (1) or not (0).
box_parts() {
    local w h
    read -r w h < <(identify -format '%w %h' "$1")
    convert "$1" -depth 8 rgb:- | perl -e '
        my ($w, $h) = @ARGV;
        local $/;
        my $data = <STDIN>;
        my @px = unpack("C*", $data);
        sub at { my $i = 3 * ($_[1] * $w + $_[0]); @px[$i .. $i + 2] }
        sub reddish { $_[0] >= 90 && $_[0] - $_[1] >= 60 && $_[0] - $_[2] >= 60 }
        my ($red, $l, $t, $r, $b) = (0, $w, $h, -1, -1);
        for my $y (0 .. $h - 1) {
            for my $x (0 .. $w - 1) {
                my @c = at($x, $y);
                next unless reddish(@c);
                $red++ if $c[0] >= 150;
                $l = $x if $x < $l; $r = $x if $x > $r; $t = $y if $y < $t; $b = $y if $y > $b;
            }
        }
        if ($r < 0) { print "0 -1 -1 -1 -1 -1 0
"; exit }
        my $text = -1;
        for my $y ($t .. $b) {
            for my $x (0 .. $w - 1) {
                next if $x >= $l && $x <= $r;
                my @c = at($x, $y);
                next if reddish(@c) || $c[0] + $c[1] + $c[2] >= 200;
                $text = $x if $text < 0 || $x < $text;
            }
        }
        my @m = at(int(($l + $r) / 2), int(($t + $b) / 2));
        my $white = ($m[0] >= 200 && $m[1] >= 200 && $m[2] >= 200) ? 1 : 0;
        print "$red $l $t $r $b $text $white\n";
    ' "$w" "$h"
}

# The exit-code box of a movie that cannot be loaded, at 96 and 192 dpi: a red stop sign with a
# white cross left of the text, twice as large at twice the scale; Enter ends the box, and the
# program with the code.
test_error_box() {
    printf 'not a picture' >"$data/data.2"
    local dpi sign_width_at_96=0
    for dpi in 96 192; do
        note "a bad movie in the windowed show: 11 with a stop sign (Xft.dpi $dpi)"
        echo "Xft.dpi: $dpi" | xrdb -merge
        write_supercfg 2 20 -1 0 0
        start_player /w
        wait_window "$box_title" 30 || fail "no box for exit code 11"
        local box=$found_window x y w h
        sleep 0.5
        read -r x y w h < <(window_geometry "$box")
        local shot="$session_work/box_${dpi}.png"
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot" 2>/dev/null ||
            fail "no screenshot"
        [ -n "${CFX_SCREENSHOT_DIR:-}" ] && cp "$shot" "$CFX_SCREENSHOT_DIR/error_box_${dpi}dpi.png"
        local red left top right bottom text white scale=$((dpi / 96))
        read -r red left top right bottom text white < <(box_parts "$shot")
        [ "$red" -ge $((200 * scale * scale)) ] || fail "no red stop sign in the box ($red red pixels)"
        [ "$white" = 1 ] || fail "the sign has no white cross in its middle"
        [ "$text" -gt "$right" ] || fail "the text (from column $text) is not right of the sign (to $right)"
        local sign_width=$((right - left + 1))
        if [ "$dpi" = 96 ]; then
            sign_width_at_96=$sign_width
        elif [ $((sign_width - 2 * sign_width_at_96)) -lt -4 ] ||
            [ $((sign_width - 2 * sign_width_at_96)) -gt 4 ]; then
            fail "the sign is $sign_width pixels wide at 192 dpi, $sign_width_at_96 at 96"
        fi
        focus "$box"
        xdotool key Return
        player_exit_code 20
        local got=$?
        [ $got -eq 11 ] || fail "Enter on the box: exit code $got, expected 11"
    done
}

# A movie that cannot be loaded: the screen saver and the preview go on with the next one that
# loads and say which they skipped; the windowed show and the test show end with 11.
test_bad_movies() {
    write_settings max_mouse_move=2
    printf 'not a picture' >"$data/data.2"
    rm "$data/data.3"
    note "the screen saver skips movies 2 and 3 for movie 4"
    write_supercfg 2 20 -1 0 0
    start_player /s
    wait_window "$title" 30 || fail "no screen saver: $(cat "$session_work/player.err")"
    wait_picture 200x200+412+284 30 16 || fail "no picture on the screen"
    grep -qx "cfxplayer: movie 2 ($data/data.2) is not a JPEG picture; skipped for movie 3" \
        "$session_work/player.err" || fail "movie 2 not named: $(cat "$session_work/player.err")"
    grep -qx "cfxplayer: movie 3 ($data/data.3) is missing, empty or cannot be read; skipped for movie 4" \
        "$session_work/player.err" || fail "movie 3 not named: $(cat "$session_work/player.err")"
    [ "$(actrec)" = 4 ] || fail "the show is on movie $(actrec)"
    xdotool key Escape
    expect_no_box 0

    note "a preview too"
    write_supercfg 2 20 -1 0 0
    preview_host 320 240
    start_player /p "$host_id"
    read -r x y w h < <(window_geometry "$host_id")
    wait_picture "${w}x${h}+${x}+${y}" || fail "nothing drawn in the host"
    [ "$(actrec)" = 4 ] || fail "the preview is on movie $(actrec)"
    kill -TERM "$player_pid"
    expect_no_box 0
    kill "$host_pid"

    note "the windowed show and the test show keep code 11"
    for switch in /w "/t 1"; do
        write_supercfg 2 20 -1 0 0
        start_player $switch
        expect_box 11
        exit_said 11 "movie 2 ($data/data.2) is not a JPEG picture"
    done

    note "no movie of the playlist loads: 11"
    write_supercfg 2 3 -1 0 0
    rm "$data/data.1"
    start_player /s
    expect_box 11
    exit_said 11 "no movie of the playlist can be loaded"
    [ "$(grep -c 'skipped for movie' "$session_work/player.err")" = 2 ] ||
        fail "not every movie was tried once: $(cat "$session_work/player.err")"
}

# placed_window <window>: waits until the show window has the frame size and stays where it is
# while the show draws; its geometry "X Y W H" in placed.
placed_window() {
    wait_for 20 sh -c "xwininfo -id $1 | grep -q 'Width: [1-9][0-9][0-9]'" ||
        fail "the window never got the frame size"
    local i
    placed=$(window_geometry "$1")
    for ((i = 0; i < 20; i++)); do
        frames_drawn || fail "the show stopped drawing"
        local now
        now=$(window_geometry "$1")
        [ "$now" = "$placed" ] && return 0
        placed=$now
    done
    fail "the window never stayed in place"
}

test_windowed() {
    write_supercfg 1 20 30 1 0
    start_player /w
    wait_window "$title" 30 || fail "no show window"
    local window=$found_window
    placed_window "$window"
    read -r x y w h <<<"$placed"
    note "window at $x $y, $w x $h"
    local region="$((w - 2))x$((h - 30))+$((x + 1))+$((y + 25))"
    wait_picture "$region" || fail "no picture in the window"
    local a b
    a=$(shot windowed-1)
    frames_drawn 10 || fail "the show stopped drawing"
    b=$(shot windowed-2)
    convert "$a" -crop "$region" +repage "$session_work/wa.png"
    convert "$b" -crop "$region" +repage "$session_work/wb.png"
    local differing
    differing=$(pixels_differing "$session_work/wa.png" "$session_work/wb.png")
    if [ "$differing" -le 1000 ]; then
        # One of the two may have caught a moment without a frame: look once more.
        b=$(shot windowed-3)
        convert "$b" -crop "$region" +repage "$session_work/wb.png"
        differing=$(pixels_differing "$session_work/wa.png" "$session_work/wb.png")
    fi
    [ "$differing" -gt 1000 ] || fail "the show does not animate ($differing pixels changed)"
    [ "$(colour_count "$a" "$region")" -gt 200 ] || fail "no picture in the window"

    note "Alt+Enter: full screen and back to the same placement"
    read -r sw sh < <(screen_size)
    focus "$window"
    xdotool key --window "$window" alt+Return
    wait_for 20 sh -c "[ \"\$(xwininfo -id $window | awk '/^ *Width/ {print \$NF}')\" = $sw ]" ||
        fail "Alt+Enter did not go full screen"
    shot windowed-full >/dev/null
    focus "$window"
    xdotool key --window "$window" alt+Return
    wait_for 20 sh -c "[ \"\$(xwininfo -id $window | awk '/^ *Width/ {print \$NF}')\" = $w ]" ||
        fail "Alt+Enter did not come back to the window"
    wait_for 10 sh -c "[ \"\$(xwininfo -id $window | awk '/Absolute upper-left X/ {x=\$NF} /Absolute upper-left Y/ {print x, \$NF}')\" = '$x $y' ]" ||
        fail "the window is not back at $x $y: $(window_geometry "$window")"

    note "Z and P change the live copies; Esc ends and saves them"
    focus "$window"
    xdotool key --window "$window" z
    frames_drawn || fail "the show stopped drawing after Z"
    xdotool key --window "$window" p
    frames_drawn || fail "the show stopped drawing after P"
    wait_window "$title" 10 || fail "the window went away"
    focus "$found_window"
    xdotool key --window "$found_window" Escape
    expect_no_box 0
    [ "$(settings_field fullscrn_blt_mode)" = 1 ] || fail "presentation mode not saved"
    [ "$(settings_field info_mode)" = 1 ] || fail "info mode not saved"
}

# Another program changing the display mode under the windowed show: the show sets itself up
# again for the new mode, and its window fits the smaller screen.
test_mode_change() {
    xrandr --newmode 800x600_60 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync &&
        xrandr --addmode screen 800x600_60 || fail "could not add a second mode"
    start_player /w
    wait_window "$title" 30 || fail "no show window"
    local window=$found_window i x y w h
    placed_window "$window"
    read -r x y w h <<<"$placed"
    note "window at $x $y, $w x $h on 1024 x 768"
    [ $((x + w)) -gt 800 ] || fail "the window fits 800 x 600 already; the test would show nothing"
    xrandr --output screen --mode 800x600_60 || fail "xrandr could not change the mode"
    local fitted=0
    for ((i = 0; i < 100; i++)); do
        read -r x y w h <<<"$(window_geometry "$window")"
        if [ $((x + w)) -le 800 ]; then
            fitted=1
            break
        fi
        sleep 0.2
    done
    [ "$fitted" = 1 ] || fail "the window was not set up again: $(window_geometry "$window")"
    note "after the mode change: $x $y, $w x $h"
    wait_window "$title" 10 || fail "the show ended"
    focus "$found_window"
    xdotool key --window "$found_window" Escape
    expect_no_box 0

    note "under the screen saver: the full-screen show takes the new mode too"
    xrandr --output screen --mode 1024x768 || fail "xrandr could not go back to 1024 x 768"
    # Unzoomed, the frame sits in the middle of the screen between bands of one colour.
    saver_session max_mouse_move=2 fullscrn_blt_mode=2 screensize_index=11
    local centre
    centre=$(frame_centre_x "$(shot saver-1024)" 384)
    [ "$centre" -ge 508 ] && [ "$centre" -le 516 ] || fail "the frame is not centred on 1024: $centre"
    xrandr --output screen --mode 800x600_60 || fail "xrandr could not change the mode"
    local tries
    for ((tries = 0; tries < 40; tries++)); do
        centre=$(frame_centre_x "$(shot saver-800)" 350)
        [ "$centre" -ge 396 ] && [ "$centre" -le 404 ] && break
        frames_drawn || fail "the screen saver stopped drawing"
    done
    [ $tries -lt 40 ] || fail "the frame is placed for another screen: its middle is at $centre"
    still_running || fail "the screen saver ended"
    xdotool key Escape
    ends_soon "Esc did not end it"
}

# frame_centre_x <screenshot> <row>: the middle, across the screen, of what is not the band
# colour on that row.
frame_centre_x() {
    convert "$1" -crop "$(identify -format %w "$1")x1+0+$2" +repage -depth 8 txt:- | perl -ne '
        next unless /^(\d+),\d+: \((\d+),(\d+),(\d+)/;
        next if abs($2 - 32) <= 8 && abs($3 - 64) <= 8 && abs($4 - 32) <= 8;
        $first = $1 unless defined $first;
        $last = $1;
        END { print defined $first ? int(($first + $last) / 2) : -1, "\n" }'
}

# A screen too low for the window the frame size would want (944 x 728 on 1024 x 768): the
# window is fitted inside the screen with a smaller frame, and the picture fills it.
test_small_screen() {
    start_player /w
    wait_window "$title" 30 || fail "no show window"
    local window=$found_window x y w h
    placed_window "$window"
    read -r x y w h <<<"$placed"
    note "window at $x $y, $w x $h on 1280 x 720"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 720 ] ||
        fail "the window is not inside the screen: $x $y, $w x $h"
    wait_picture "$((w - 2))x$((h - 30))+$((x + 1))+$((y + 25))" || fail "no picture in the window"
    focus "$window"
    xdotool key --window "$window" Escape
    expect_no_box 0
}

# saver_session <settings...>: a screen saver with these settings, full screen; its window in
# saver_window. The pointer starts at, and the picture is looked for around, saver_at ("X Y"; the
# middle of the screen unless set).
saver_session() {
    write_settings "$@"
    write_supercfg 1 20 -1 0 0
    read -r sw sh < <(screen_size)
    local x y
    read -r x y <<<"${saver_at:-$((sw / 2)) $((sh / 2))}"
    xdotool mousemove "$x" "$y"
    start_player /s
    wait_window "$title" 30 || fail "no screen saver window"
    saver_window=$found_window
    wait_for 20 sh -c "[ \"\$(xwininfo -id $saver_window | awk '/^ *Width/ {print \$NF}')\" = $sw ]" ||
        fail "the screen saver is not full screen"
    # Even the smallest picture size, stretched, has a few dozen colours.
    wait_picture "200x200+$((x - 100))+$((y - 100))" 30 16 || fail "no picture on the screen"
}

# moves <dx> <count>: the pointer moves by dx pixels, count times, each step seen by the show on
# its own (it drew frames in between; after the last step the caller waits on what it expects).
moves() {
    local i
    for ((i = 0; i < $2; i++)); do
        ((i == 0)) || frames_drawn || fail "the show stopped drawing"
        xdotool mousemove_relative -- "$1" 0
    done
}

ends_soon() {
    player_exit_code 15
    local got=$?
    [ $got -eq 0 ] || fail "$1 (exit $got)"
}

test_saver_wake() {
    # Steps small enough that even a few of them seen together (a slow frame) stay within the
    # distance.
    note "small moves: 1 pixel at a time never wakes it, a jump of 10 does"
    saver_session max_mouse_move=0
    moves 1 3
    still_running || fail "woken by small moves"
    moves 10 1
    ends_soon "a jump of 10 pixels did not end it"

    note "big moves: 30 pixels at a time do not wake it, a jump of 150 does"
    saver_session max_mouse_move=1
    moves 30 3
    still_running || fail "woken by moves of 30"
    moves 150 1
    ends_soon "a jump of 150 did not end it"

    note "the show's own set-ups (Z, three times round) never wake it, however small the distance"
    saver_session max_mouse_move=0
    local pointer
    pointer=$(xdotool getmouselocation | cut -d' ' -f1-2)
    key_slowly z z z
    still_running || fail "woken by its own set-ups"
    [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "$pointer" ] ||
        fail "the set-ups moved the pointer from $pointer to $(xdotool getmouselocation)"
    moves 10 1
    ends_soon "a jump of 10 pixels after the set-ups did not end it"

    note "never by the mouse: only keys and button releases"
    saver_session max_mouse_move=2
    moves 300 3
    still_running || fail "woken by the mouse although it should not be"
    xdotool click 1
    ends_soon "a button release did not end it"
    saver_session max_mouse_move=2
    xdotool key x
    ends_soon "a key did not end it"

    note "hotkeys on: SPACE toggles the emblem; hotkeys off: SPACE ends the show"
    saver_session max_mouse_move=2 enable_hotkeys=1
    xdotool key space
    still_running || fail "SPACE ended the show with hotkeys on"
    xdotool key Escape
    ends_soon "Esc did not end it"
    saver_session max_mouse_move=2 enable_hotkeys=0
    xdotool key space
    ends_soon "SPACE did not end the show with hotkeys off"
    note "Alt+F4 ends it"
    saver_session max_mouse_move=2
    xdotool key alt+F4
    ends_soon "Alt+F4 did not end it"
}

# Keys one after the other, each seen on its own: key-downs that pile up during a frame are
# dropped after the first (the function keys act on key-down), and an arrow's request stays until
# the playlist takes it, so every key waits until the show drew frames after it. The function keys
# rebuild the picture's colours at once, which takes a while in a sanitizer build; the wait covers
# that too.
key_slowly() {
    local key
    for key in "$@"; do
        xdotool key "$key"
        frames_drawn || fail "the show stopped drawing after $key"
    done
}

test_hotkeys() {
    saver_session max_mouse_move=2
    note "keys that change the show and leave it running"
    key_slowly Up Down F1 F5 F4 Right Right 1 equal minus minus m p space F8 F8
    still_running || fail "a hotkey ended the show"
    # F1 −1000, F5 +1, F4 −1, F8 +1000 twice: mix 1000.
    key_slowly F12 F7 F12 F9 z
    still_running || fail "a hotkey ended the show"
    xdotool key Escape
    ends_soon "Esc did not end it"
    [ "$(settings_field color_correct_level)" = 1000 ] || fail "mix level $(settings_field color_correct_level)"
    [ "$(settings_field sp_contrast_level)" = 100 ] || fail "contrast $(settings_field sp_contrast_level)"
    [ "$(settings_field sp_brightness_level)" = -250 ] || fail "brightness $(settings_field sp_brightness_level)"
    [ "$(settings_field screensize_index)" = 3 ] || fail "picture size $(settings_field screensize_index)"
    [ "$(settings_field text_art_mode)" = 1 ] || fail "text art $(settings_field text_art_mode)"
    [ "$(settings_field info_mode)" = 1 ] || fail "F12's message did not switch the info line on"
    [ "$(settings_field fullscrn_blt_mode)" = 1 ] || fail "presentation mode $(settings_field fullscrn_blt_mode)"
    [ "$(actrec)" = 3 ] || fail "two right arrows left movie $(actrec)"

    note "0 is the largest picture size, and = at the largest changes nothing"
    saver_session max_mouse_move=2 screensize_index=5
    key_slowly 0 equal
    xdotool key Escape
    ends_soon "Esc did not end it"
    [ "$(settings_field screensize_index)" = 13 ] || fail "picture size $(settings_field screensize_index)"
    note "F9 on brightness 250 gives -250, and again 250"
    saver_session max_mouse_move=2
    key_slowly F12 F12 F9 F9 Left space
    xdotool key Escape
    ends_soon "Esc did not end it"
    [ "$(settings_field sp_brightness_level)" = 250 ] || fail "brightness $(settings_field sp_brightness_level)"
    [ "$(actrec)" = 20 ] || fail "the left arrow from movie 1 gave $(actrec)"
    [ "$(settings_field info_mode)" = 0 ] || fail "SPACE did not switch the info line off"
}

# The width of the info line in a screenshot: the info text is white on black, drawn near the
# top-left corner; the longest run of only black and white pixels from x = 12 on, over the rows
# the text covers that hold some white and end before the screen's edge.
info_line_width() {
    convert "$1" -crop 1024x30+0+0 +repage -depth 8 txt:- | perl -ne '
        next unless /^(\d+),(\d+): \((\d+),(\d+),(\d+)/;
        my ($x, $y, $r, $g, $b) = ($1, $2, $3, $4, $5);
        $plain{$y}{$x} = ($r == $g && $g == $b && ($r == 0 || $r == 255));
        $white{$y}{$x} = ($r == 255 && $g == 255 && $b == 255);
        END {
            my $best = 0;
            for my $y (keys %plain) {
                my ($x, $whites) = (12, 0);
                $whites += $white{$y}{$x++} while $plain{$y}{$x};
                # A row of text has white in it, and a black screen is no line at all.
                next unless $whites && exists $plain{$y}{$x};
                $best = $x - 12 if $x - 12 > $best;
            }
            print "$best\n";
        }'
}

# depth_test_seen <screenshot> [<x> <y> <w> <h>]: the seven bands of the depth test fill the
# screen (or that area of it): falling grey, black, red, green and blue ramps, black, rising grey;
# what was seen in depth_bands.
depth_test_seen() {
    local ax=${2:-0} ay=${3:-0} aw=${4:-$sw} ah=${5:-$sh}
    band() { echo $((ay + (2 * $1 + 1) * ah / 14)); }
    local bright dark red green blue rising
    bright=$(pixel_at "$1" $((ax + 4)) "$(band 0)")
    dark=$(pixel_at "$1" $((ax + aw - 4)) "$(band 0)")
    red=$(pixel_at "$1" $((ax + aw - 4)) "$(band 2)")
    green=$(pixel_at "$1" $((ax + aw - 4)) "$(band 3)")
    blue=$(pixel_at "$1" $((ax + aw - 4)) "$(band 4)")
    rising=$(pixel_at "$1" $((ax + aw - 4)) "$(band 6)")
    depth_bands="$bright $dark $red $green $blue $rising"
    perl -e '
        sub rgb { $_[0] =~ /^(\d+),(\d+),(\d+)$/ or die; return ($1, $2, $3) }
        my ($r,$g,$b) = rgb($ARGV[0]); exit 1 unless $r > 200 && $g > 200 && $b > 200;
        ($r,$g,$b) = rgb($ARGV[1]); exit 2 unless $r < 30 && $g < 30 && $b < 30;
        ($r,$g,$b) = rgb($ARGV[2]); exit 3 unless $r > 200 && $g < 30 && $b < 30;
        ($r,$g,$b) = rgb($ARGV[3]); exit 4 unless $g > 200 && $r < 30 && $b < 30;
        ($r,$g,$b) = rgb($ARGV[4]); exit 5 unless $b > 200 && $r < 30 && $g < 30;
        ($r,$g,$b) = rgb($ARGV[5]); exit 6 unless $r > 200 && $g > 200 && $b > 200;
    ' $depth_bands
}

# wait_depth_test_on_screen: the whole screen shows the depth test's bands within 10 s.
wait_depth_test_on_screen() {
    local tries
    for ((tries = 0; tries < 20; tries++)); do
        depth_test_seen "$(shot depth-test)" && return 0
        sleep 0.5
    done
    fail "depth test bands wrong: $depth_bands"
}

test_overlays() {
    note "the info line, short and long"
    saver_session max_mouse_move=2 fullscrn_blt_mode=1 screensize_index=11
    # The screen can go black for a moment when the show takes it (the frame surface is cleared
    # whenever its surfaces were lost), so each look is repeated until it finds what it wants.
    local short_width=0 long_width=0 tries
    xdotool key p
    for ((tries = 0; tries < 40 && short_width <= 40; tries++)); do
        sleep 0.25
        short_width=$(info_line_width "$(shot info-short)")
    done
    xdotool key p
    for ((tries = 0; tries < 40 && long_width <= 2 * short_width; tries++)); do
        sleep 0.25
        long_width=$(info_line_width "$(shot info-long)")
    done
    note "short line $short_width wide, long line $long_width wide"
    [ "$short_width" -gt 40 ] || fail "no short info line"
    [ "$long_width" -gt $((2 * short_width)) ] ||
        fail "the long line ($long_width) is not longer than the short ($short_width)"
    xdotool key Escape
    ends_soon "Esc did not end it"

    note "text art: solid cells of few colours"
    saver_session max_mouse_move=2 fullscrn_blt_mode=2 screensize_index=10
    shot_picture 64x64+480+352 || fail "no picture"
    local normal="$session_work/art-0.png" art n_normal n_art=0 tries
    cp "$picture_shot" "$normal"
    n_normal=$(colour_count "$normal" 64x64+480+352)
    xdotool key m
    for ((tries = 0; tries < 40; tries++)); do
        sleep 0.25
        art=$(shot art-1)
        n_art=$(colour_count "$art" 64x64+480+352)
        [ "$n_art" -gt 4 ] && [ "$n_art" -le 60 ] && break
    done
    note "colours in 64 x 64: $n_normal as picture, $n_art as text art"
    [ "$n_art" -gt 4 ] && [ "$n_art" -le 60 ] || fail "text art mode 1 has $n_art colours in 64 x 64 pixels"
    [ "$n_normal" -gt "$n_art" ] || fail "the picture has no more colours than its text art"
    note "the bands around an unzoomed frame have the band colour"
    near "$(pixel_at "$normal" 2 2)" 32,64,32 || fail "band colour $(pixel_at "$normal" 2 2)"
    key_slowly m m m
    xdotool key Escape
    ends_soon "Esc did not end it"

    note "the colour-depth test"
    saver_session max_mouse_move=2 fullscrn_blt_mode=1 show_depth_test=1
    read -r sw sh < <(screen_size)
    wait_depth_test_on_screen
    xdotool key Escape
    ends_soon "Esc did not end it"
}

test_movies() {
    note "a screen saver start moves the item rotation on; a change by time loads the next movie"
    write_settings max_mouse_move=2
    write_supercfg 1 20 1 0 0
    start_player /s
    wait_window "$title" 30 || fail "no screen saver window"
    wait_for 20 sh -c "grep -q 'Actrec 2,' '$data/supercfg.bin'" || fail "no change by time: $(cat "$data/supercfg.bin")"
    [ "$(playlist_index 1)" = 1 ] || fail "movie 1's rotation is $(playlist_index 1)"
    wait_for 10 sh -c "sed -n 's/^No 2 .* ti *\([0-9]*\).*/\1/p' '$data/playlist.bin' | grep -qx 1" ||
        fail "movie 2 was not loaded with its rotation moved on"
    kill -TERM "$player_pid"
    expect_no_box 0

    note "the Once rule moves the current movie on at once, without loading it"
    sed -i 's/ti *[0-9]*$/ti  0/' "$data/playlist.bin"
    write_supercfg 1 20 -1 1 0
    start_player /s
    wait_window "$title" 30 || fail "no screen saver window"
    wait_for 20 sh -c "grep -q 'Actrec 2,' '$data/supercfg.bin'" || fail "Once did not move on: $(cat "$data/supercfg.bin")"
    still_running 20 || fail "the show ended"
    [ "$(actrec)" = 2 ] || fail "Once moved on more than once: $(actrec)"
    [ "$(playlist_index 2)" = 0 ] || fail "movie 2 was loaded"
    kill -TERM "$player_pid"
    expect_no_box 0

    note "never changing: no rotation at start either; a test show does not advance"
    sed -i 's/ti *[0-9]*$/ti  0/' "$data/playlist.bin"
    write_supercfg 1 20 -1 0 0
    start_player /s
    wait_window "$title" 30 || fail "no screen saver window"
    still_running || fail "the show ended"
    kill -TERM "$player_pid"
    expect_no_box 0
    [ "$(playlist_index 1)" = 0 ] || fail "the rotation moved although the movie never changes"
    write_supercfg 1 20 1 1 0
    start_player /t 3
    wait_window "$title" 30 || fail "no test show window"
    # A movie change by time would come after one second.
    runs_for 2.5 || fail "the test show ended"
    kill -TERM "$player_pid"
    expect_no_box 0
    [ "$(actrec)" = 1 ] || fail "a test show changed the movie"
    [ "$(playlist_index 1)" = 0 ] || fail "a test show moved the rotation"
}

# region_changed <region WxH+X+Y> <shot> <shot>: how many pixels of the region differ.
region_changed() {
    compare -metric AE -crop "$1" "$2" "$3" null: 2>&1 | cut -d' ' -f1
}

# animates <region...>: every region shows a picture that changes from one shot to the next.
animates() {
    local region a b tries
    for ((tries = 0; tries < 5; tries++)); do
        a=$(shot animates-1)
        frames_drawn 10 || fail "the show stopped drawing"
        b=$(shot animates-2)
        local all=1
        for region in "$@"; do
            [ "$(colour_count "$a" "$region")" -gt 100 ] &&
                [ "$(region_changed "$region" "$a" "$b")" -gt 1000 ] || all=0
        done
        [ $all = 1 ] && return 0
    done
    return 1
}

# Two monitors of different sizes side by side on one screen, as RandR shows them: the screen
# saver started by hand covers both, each with the frame fitted to it, and any of them wakes it.
test_monitors() {
    xrandr --setmonitor first 1920/508x1080/286+0+0 screen >/dev/null &&
        xrandr --setmonitor second 1280/339x1024/271+1920+0 none >/dev/null ||
        fail "xrandr could not make two monitors"
    local first=1920x1080+0+0 second=1280x1024+1920+0
    note "the picture animates on both monitors, unzoomed in the middle of each"
    saver_at="960 540" saver_session max_mouse_move=1 fullscrn_blt_mode=2 screensize_index=11
    animates "400x400+760+340" "400x400+2360+312" || fail "the picture does not animate on both monitors"
    local picture centre
    picture=$(shot monitors)
    convert "$picture" -crop "$first" +repage "$session_work/first.png"
    convert "$picture" -crop "$second" +repage "$session_work/second.png"
    centre=$(frame_centre_x "$session_work/first.png" 500)
    [ "$centre" -ge 956 ] && [ "$centre" -le 964 ] || fail "the frame is not in the middle of the first monitor: $centre"
    centre=$(frame_centre_x "$session_work/second.png" 500)
    [ "$centre" -ge 636 ] && [ "$centre" -le 644 ] || fail "the frame is not in the middle of the second monitor: $centre"
    xdotool key Escape
    ends_soon "Esc did not end it"

    note "zoomed to each monitor: the smaller one has its frame in its own size"
    saver_at="960 540" saver_session max_mouse_move=1 fullscrn_blt_mode=0
    shot_picture "400x400+2360+312" || fail "no picture on the second monitor"
    convert "$picture_shot" -crop "$second" +repage "$session_work/second.png"
    # Zoomed as far as the monitor allows, the frame reaches two of its opposite edges.
    local image="$session_work/second.png" across=1 down=1 strip
    for strip in 4x200+0+412 4x200+1276+412; do
        [ "$(colour_count "$image" "$strip")" -gt 16 ] || across=0
    done
    for strip in 200x4+540+0 200x4+540+1020; do
        [ "$(colour_count "$image" "$strip")" -gt 16 ] || down=0
    done
    [ $across = 1 ] || [ $down = 1 ] || fail "the frame is not zoomed to the second monitor"
    xdotool key Escape
    ends_soon "Esc did not end it"

    note "small moves on the second monitor do not wake it, a jump there does"
    saver_at="2560 512" saver_session max_mouse_move=1
    moves 30 3
    still_running || fail "woken by moves of 30 on the second monitor"
    moves 150 1
    ends_soon "a jump of 150 on the second monitor did not end it"

    note "a monitor unplugged while the show runs: the show goes on on the other"
    saver_at="960 540" saver_session max_mouse_move=1
    animates "400x400+760+340" "400x400+2360+312" || fail "the picture does not animate on both monitors"
    xrandr --delmonitor second >/dev/null || fail "xrandr could not remove the second monitor"
    local tries
    for ((tries = 0; tries < 40; tries++)); do
        [ "$(colour_count "$(shot unplugged)" "$second")" -le 2 ] && break
        frames_drawn || fail "the show stopped drawing"
    done
    [ $tries -lt 40 ] || fail "the removed monitor's part still shows the picture"
    still_running || fail "the show ended with the monitor"
    animates "400x400+760+340" || fail "the picture does not animate on the remaining monitor"
    xdotool key Escape
    ends_soon "Esc did not end it"
}

# preview_host <width> <height>: a host window; its X id in host_id.
hosts=0
preview_host() {
    hosts=$((hosts + 1))
    local out="$session_work/host-$hosts.out"
    "$CFX_PREVIEW_HOST" "$1" "$2" >"$out" &
    host_pid=$!
    session_pids+=($host_pid)
    wait_for 60 test -s "$out" || fail "no host window"
    host_id=$(head -n1 "$out")
}

test_preview() {
    write_settings max_mouse_move=2
    write_supercfg 1 20 0 0 0
    preview_host 320 240
    start_player /p "$host_id"
    wait_for 20 preview_registered ||
        fail "the preview did not register its window"
    read -r x y w h < <(window_geometry "$host_id")
    wait_picture "${w}x${h}+${x}+${y}" || fail "nothing drawn in the host"
    local a b
    a=$(shot preview-1)
    frames_drawn 10 || fail "the preview stopped drawing"
    b=$(shot preview-2)
    local region="${w}x${h}+${x}+${y}"
    [ "$(colour_count "$a" "$region")" -gt 100 ] || fail "nothing drawn in the host"
    convert "$a" -crop "$region" +repage "$session_work/pa.png"
    convert "$b" -crop "$region" +repage "$session_work/pb.png"
    [ "$(pixels_differing "$session_work/pa.png" "$session_work/pb.png")" -gt 500 ] ||
        fail "the preview does not animate"
    note "a small preview never changes movies"
    [ "$(actrec)" = 1 ] || fail "a preview 320 wide changed the movie"
    note "the preview follows its host"
    local old_x=$x
    xdotool windowmove "$host_id" 600 450
    local i
    for ((i = 0; i < 100; i++)); do
        read -r x y w h < <(window_geometry "$host_id")
        [ "$x" != "$old_x" ] && break
        sleep 0.1
    done
    [ "$x" != "$old_x" ] || fail "the host did not move"
    wait_picture "${w}x${h}+${x}+${y}" 10 || fail "the preview did not follow its host to $x $y"
    local preview_window
    preview_window=$(settings_field player_window)
    [ "$preview_window" != 0 ] || preview_window=$(settings_field player_window2)
    note "WM_APP+1: the visual settings are read again"
    set_settings_field show_depth_test 1
    set_settings_field fullscrn_blt_mode 1
    "$CFX_POST_MESSAGE" "$preview_window" 32769 || fail "the post to the preview failed"
    local tries seen=""
    for ((tries = 0; tries < 40; tries++)); do
        sleep 0.25
        shot preview-depth-test >/dev/null
        # The falling grey ramp across the top band: bright on the left, dark on the right.
        local left right
        left=$(pixel_at "$session_work/preview-depth-test.png" $((x + 3)) $((y + h / 14)))
        right=$(pixel_at "$session_work/preview-depth-test.png" $((x + w - 3)) $((y + h / 14)))
        seen="$left $right"
        near "$left" 255,255,255 && near "$right" 0,0,0 && break
    done
    [ $tries -lt 40 ] || fail "the preview did not take the new settings: $seen"

    note "the end unregisters the window"
    kill -TERM "$player_pid"
    expect_no_box 0
    [ "$(settings_field player_window)" = 0 ] && [ "$(settings_field player_window2)" = 0 ] ||
        fail "the preview left its registration"
    kill "$host_pid"

    note "a preview 400 wide changes movies like the screen saver; 399 does not"
    # Without the depth test of the settings above, which would keep any show on its movie.
    write_settings max_mouse_move=2
    preview_host 399 300
    start_player /p "$host_id"
    still_running 20 || { player_exit_code 1; fail "the preview ended with $?"; }
    [ "$(actrec)" = 1 ] || fail "a preview 399 wide changed the movie"
    kill -TERM "$player_pid"
    expect_no_box 0
    kill "$host_pid"
    note "WM_APP+2 from another copy: a large preview shows the chosen movie now"
    # An hour between changes: none by time, but every load moves the item rotation on. (The
    # depth test of the settings above would keep the show from changing movies at all.)
    write_settings max_mouse_move=2
    write_supercfg 1 20 3600 0 0
    preview_host 400 300
    start_player /p "$host_id"
    wait_for 20 preview_registered ||
        fail "the preview did not register its window"
    preview_window=$(settings_field player_window)
    [ "$preview_window" != 0 ] || preview_window=$(settings_field player_window2)
    [ "$(playlist_index 5)" = 0 ] || fail "movie 5 was loaded before"
    write_supercfg 5 20 3600 0 0
    "$CFX_POST_MESSAGE" "$preview_window" 32770 || fail "the post to the preview failed"
    wait_for 20 sh -c "sed -n 's/^No 5 .* ti *\([0-9]*\).*/\1/p' '$data/playlist.bin' | grep -qx 1" ||
        fail "the preview did not load movie 5"
    note "and changes movies by time like the screen saver"
    # The change rules are read with each movie: the next WM_APP+2 brings them in.
    write_supercfg 5 20 0 0 0
    "$CFX_POST_MESSAGE" "$preview_window" 32770 || fail "the post to the preview failed"
    wait_for 20 sh -c "! grep -q 'Actrec 5,' '$data/supercfg.bin'" || fail "a preview 400 wide did not change movies"
    note "a host that goes away ends the preview"
    kill "$host_pid"
    expect_no_box 0
    [ "$(settings_field player_window)" = 0 ] && [ "$(settings_field player_window2)" = 0 ] ||
        fail "the preview left its registration"
}

# The show's cost while nobody can see it. The player runs with the upload counter preloaded,
# which keeps the count of images it sent to the X server in uploads.<pid>.
counting_player() {
    LD_PRELOAD=$CFX_UPLOAD_COUNTER CFX_UPLOAD_COUNT="$session_work/uploads" start_player "$@"
}

# The player's CPU ticks (user and system) so far, and the images it uploaded so far.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$player_pid/stat"
}
uploads() {
    local count
    count=$(tr -d ' ' <"$session_work/uploads.$player_pid" 2>/dev/null)
    echo "${count:-0}"
}

# cost_over_2s: "ticks uploads" of the player over two seconds.
cost_over_2s() {
    local t0 u0
    t0=$(cpu_ticks) u0=$(uploads)
    sleep 2
    echo $(($(cpu_ticks) - t0)) $(($(uploads) - u0))
}

# uploads_rest: waits until the player uploads nothing for half a second.
uploads_rest() {
    local i last now
    last=$(uploads)
    for ((i = 0; i < 20; i++)); do
        sleep 0.5
        now=$(uploads)
        [ "$now" = "$last" ] && return 0
        last=$now
    done
    fail "the player never stopped uploading ($now images)"
}

# idles <what> <command hiding the show...>: the player, drawing now, costs next to nothing once
# the command hid its window: under 2 % of a core (4 ticks of 10 ms in 2 s) and no upload, where
# drawing cost clearly more. Both are measured in the same run, one after the other.
idles() {
    local what=$1
    shift
    read -r seen_ticks seen_uploads < <(cost_over_2s)
    [ "$seen_uploads" -gt 0 ] || fail "$what: no frames while it could be seen"
    "$@" || fail "$what: cannot hide it"
    uploads_rest
    read -r hidden_ticks hidden_uploads < <(cost_over_2s)
    note "$what: seen $seen_ticks ticks, $seen_uploads uploads; hidden $hidden_ticks ticks, $hidden_uploads uploads"
    [ "$hidden_uploads" = 0 ] || fail "$what: $hidden_uploads uploads while hidden"
    [ "$hidden_ticks" -le 4 ] || fail "$what: $hidden_ticks ticks in 2 s while hidden"
    [ "$seen_ticks" -ge $((5 * hidden_ticks + 10)) ] ||
        fail "$what: drawing cost $seen_ticks ticks, not clearly more than hiding ($hidden_ticks)"
    kill -0 "$player_pid" 2>/dev/null || fail "$what: the player ended"
}

# draws_again <what> <command showing the show again...>: a frame reaches the X server within a
# second (three on a machine loaded beyond its cores).
draws_again() {
    local what=$1
    shift
    local before limit start took
    before=$(uploads)
    limit=$(awk -v load="$(cut -d' ' -f1 /proc/loadavg)" -v cores="$(nproc)" \
        'BEGIN { print (load > cores) ? 3000 : 1000 }')
    start=$(date +%s%N)
    "$@" || fail "$what: cannot show it again"
    wait_for 10 sh -c "[ \"\$(tr -d ' ' <'$session_work/uploads.$player_pid')\" -gt $before ]" ||
        fail "$what: no frame after it was shown again"
    took=$((($(date +%s%N) - start) / 1000000))
    note "$what: the first frame $took ms after"
    [ "$took" -le "$limit" ] || fail "$what: the first frame came after $took ms"
}

# cover <x> <y> <width> <height>: a window over all others there; its pid in cover_pid.
cover() {
    local out="$session_work/cover.out"
    rm -f "$out"
    "$CFX_PREVIEW_HOST" "$3" "$4" --over "$1" "$2" >"$out" &
    cover_pid=$!
    session_pids+=($cover_pid)
    wait_for 20 test -s "$out"
}
uncover() {
    kill "$cover_pid"
    wait "$cover_pid" 2>/dev/null
    return 0
}

# picture_in <window> <what>: the window's area shows a picture; the area in x, y, w and h.
picture_in() {
    read -r x y w h < <(window_geometry "$1")
    wait_picture "${w}x${h}+${x}+${y}" || fail "no picture in the $2"
}

test_idle_preview() {
    write_settings max_mouse_move=2 sleep_index=0
    write_supercfg 1 20 -1 0 0
    note "a preview whose host window is unmapped, then covered"
    preview_host 480 360
    counting_player /p "$host_id"
    picture_in "$host_id" host
    idles "unmapped host" xdotool windowunmap --sync "$host_id"
    draws_again "mapped host" xdotool windowmap --sync "$host_id"
    picture_in "$host_id" "host mapped again"
    idles "covered host" cover $((x - 10)) $((y - 10)) $((w + 20)) $((h + 20))
    draws_again "uncovered host" uncover
    picture_in "$host_id" "uncovered host"
    note "a hidden preview still answers: a close posted by another program ends it"
    xdotool windowunmap --sync "$host_id"
    uploads_rest
    local preview_window
    preview_window=$(settings_field player_window)
    [ "$preview_window" != 0 ] || preview_window=$(settings_field player_window2)
    "$CFX_POST_MESSAGE" "$preview_window" 16 || fail "the post to the preview failed"
    ends_soon "WM_CLOSE did not end a hidden preview"
    kill "$host_pid"

    note "a host's show in the area of a dialog that is minimised"
    local out="$session_work/dialog.out"
    "$CFX_BUILD/tools/cfxpreviewhost/cfxpreviewhost" --size 320x240 -- env \
        LD_PRELOAD="$CFX_UPLOAD_COUNTER" CFX_UPLOAD_COUNT="$session_work/uploads" \
        "$player" -no-sound -window-id >"$out" 2>"$session_work/dialog.err" &
    session_pids+=($!)
    wait_for 30 test -s "$out" || fail "no preview dialog"
    read -r area player_pid <"$out"
    wait_window "Display Settings" 30 || fail "no dialog window"
    local dialog=$found_window
    picture_in "$area" "dialog's area"
    idles "minimised dialog" xdotool windowminimize --sync "$dialog"
    draws_again "restored dialog" xdotool windowactivate --sync "$dialog"
    picture_in "$area" "restored dialog's area"
    note "a quit signal ends it while minimised"
    xdotool windowminimize --sync "$dialog"
    uploads_rest
    kill -TERM "$player_pid"
    wait_for 15 sh -c "! kill -0 $player_pid" || fail "SIGTERM did not end a minimised host's show"
}

test_idle_shows() {
    write_settings max_mouse_move=2 sleep_index=0
    write_supercfg 1 20 -1 0 0
    note "a windowed show, covered, then minimised"
    counting_player /w
    wait_window "$title" 30 || fail "no show window"
    local window=$found_window
    placed_window "$window"
    read -r x y w h < <(echo "$placed")
    local region="${w}x$((h - 20))+${x}+$((y + 20))"
    idles "covered window" cover $((x - 10)) $((y - 40)) $((w + 20)) $((h + 60))
    draws_again "uncovered window" uncover
    wait_picture "$region" 10 || fail "no picture in the uncovered window"
    idles "minimised window" xdotool windowminimize --sync "$window"
    draws_again "restored window" xdotool windowactivate --sync "$window"
    wait_picture "$region" 10 ||
        fail "no picture in the restored window at $region (now at $(window_geometry "$window"))"
    kill -TERM "$player_pid"
    ends_soon "SIGTERM did not end the windowed show"

    note "a screen saver under a locker's window"
    read -r sw sh < <(screen_size)
    xdotool mousemove $((sw / 2)) $((sh / 2))
    counting_player /s
    wait_window "$title" 30 || fail "no screen saver window"
    region="200x200+$((sw / 2 - 100))+$((sh / 2 - 100))"
    wait_picture "$region" 30 16 || fail "no picture on the screen"
    idles "covered screen saver" cover 0 0 "$sw" "$sh"
    draws_again "uncovered screen saver" uncover
    wait_picture "$region" 10 16 || fail "no picture on the uncovered screen"
    note "a covered screen saver still answers: a key ends it"
    cover 0 0 "$sw" "$sh"
    uploads_rest
    xdotool key Escape
    ends_soon "Esc did not end the covered screen saver"
}

test_wallpaper() {
    mkdir -p "$session_work/bin"
    cat >"$session_work/bin/gsettings" <<'TOOL'
#!/bin/sh
echo "$@" >>"$(dirname "$0")/gsettings.log"
TOOL
    chmod +x "$session_work/bin/gsettings"
    export PATH="$session_work/bin:$PATH"
    export XDG_CURRENT_DESKTOP=GNOME
    local shot_file="$XDG_DATA_HOME/Chromaflux 9 Lumivex Pack.bmp"
    saver_session max_mouse_move=2
    note "the picture size 1 (28 x 21 at most), then W"
    key_slowly 1 w
    wait_for 20 test -s "$shot_file" || fail "no shot file"
    wait_for 20 grep -q "picture-uri-dark" "$session_work/bin/gsettings.log" || fail "the desktop was not asked"
    still_running || fail "W ended the show"
    xdotool key Escape
    ends_soon "Esc did not end it"
    read -r bw bh bbits < <(perl -e 'open F,"<",$ARGV[0] or die; binmode F; read F,$b,30;
        my ($w,$h,$bits)=unpack("x18 l< l< x2 s<",$b); print "$w $h $bits\n"' "$shot_file")
    note "shot $bw x $bh, $bbits bits"
    [ "$bbits" = 24 ] || fail "the shot is not a 24-bit BMP"
    [ "$bw" -ge 1 ] && [ "$bw" -le 28 ] && [ "$bh" -ge 1 ] && [ "$bh" -le 21 ] ||
        fail "the shot is not at the frame size: $bw x $bh"
    grep -qx "set org.gnome.desktop.background picture-uri file://$shot_file" \
        "$session_work/bin/gsettings.log" || fail "wrong command: $(cat "$session_work/bin/gsettings.log")"
}

test_signals() {
    for signal in TERM INT HUP; do
        note "SIG$signal ends the show normally and saves its settings"
        rm -f "$data/cfx9cfg.bin"
        write_supercfg 1 20 -1 0 0
        start_player /w
        wait_window "$title" 30 || fail "no show window"
        focus "$found_window"
        xdotool key --window "$found_window" z
        frames_drawn || fail "the show stopped drawing after Z"
        [ -n "$(link_files_of "$player_pid")" ] || fail "the show's window has no socket"
        kill -"$signal" "$player_pid"
        expect_no_box 0
        [ "$(settings_field fullscrn_blt_mode)" = 1 ] || fail "SIG$signal: live copy not saved"
        [ -z "$(link_files_of "$player_pid")" ] || fail "SIG$signal left $(link_files_of "$player_pid")"
    done
    note "a screen saver too, and a preview with its host's window"
    saver_session max_mouse_move=2
    kill -TERM "$player_pid"
    expect_no_box 0
    [ -z "$(link_files_of "$player_pid")" ] || fail "the saver left $(link_files_of "$player_pid")"
    preview_host 200 150
    start_player /p "$host_id"
    read -r x y w h < <(window_geometry "$host_id")
    wait_picture "${w}x${h}+${x}+${y}" || fail "nothing drawn in the host"
    kill -TERM "$player_pid"
    expect_no_box 0
    [ -z "$(link_files_of "$player_pid")" ] || fail "the preview left $(link_files_of "$player_pid")"
}

# palette_colours_only <screenshot> <region WxH+X+Y>: every colour in the region is an entry of
# the fixed palette (red and green of 3 bits, blue of 2, each widened to 8 by repeating its bits).
palette_colours_only() {
    convert "$1" -crop "$2" +repage -depth 8 txt:- | perl -ne '
        BEGIN { for $v (0..7) { $rg{($v << 5) | ($v << 2) | ($v >> 1)} = 1 }
                for $v (0..3) { $b{$v * 85} = 1 } }
        next unless /^\d+,\d+: \((\d+),(\d+),(\d+)/;
        next if $rg{$1} && $rg{$2} && $b{$3};
        print "$1,$2,$3\n"; exit 1'
}

# colormap_installed <window>: the window's colormap is the one the screen shows.
colormap_installed() {
    xwininfo -all -id "$1" | grep -q 'Colormap: .*(installed)'
}

# An 8-bit screen with a palette: the windowed show and the screen saver show the picture in the
# fixed palette, rows straight.
# escape_palette_show: Esc to the show's window as it is now, until the player ends. At 8 bits
# the window a show starts with is replaced by one in the palette's visual, so a window found
# before may be gone, and a key sent to it goes nowhere.
escape_palette_show() {
    local tries i
    for ((tries = 0; tries < 10; tries++)); do
        kill -0 "$player_pid" 2>/dev/null || return 0
        if wait_window "$title" 5; then
            focus "$found_window" 2>/dev/null
            # The release on its own: xdotool stops at an error once the window is gone, and
            # Esc would stay held and repeat into the next show.
            xdotool keydown --window "$found_window" Escape 2>/dev/null
            xdotool keyup Escape 2>/dev/null
        fi
        for ((i = 0; i < 20; i++)); do
            kill -0 "$player_pid" 2>/dev/null || return 0
            sleep 0.1
        done
    done
}

test_palette() {
    note "the windowed show"
    write_settings
    write_supercfg 1 20 30 1 0
    start_player /w
    wait_window "$title" 30 || fail "no show window: $(cat "$session_work/player.err")"
    local window=$found_window
    placed_window "$window"
    read -r x y w h <<<"$placed"
    note "window at $x $y, $w x $h"
    local region="$((w - 2))x$((h - 30))+$((x + 1))+$((y + 25))"
    shot_picture "$region" 30 40 || fail "no picture in the window"
    palette_colours_only "$picture_shot" "$region" >"$session_work/strays" ||
        fail "a colour outside the fixed palette: $(cat "$session_work/strays")"
    # The window manager installs the colormap of the window that has the focus.
    wait_for 10 colormap_installed "$window" || fail "the window's colormap is not the screen's"
    escape_palette_show
    expect_no_box 0

    note "the windowed show's depth test: straight bands across the client area"
    write_settings show_depth_test=1
    start_player /w
    # A still picture: the window is looked at until it shows the bands where it stands (found
    # anew each time, as a window being set up may be replaced).
    local tries bar=20  # the menu bar above the client area
    depth_bands=
    for ((tries = 0; tries < 20; tries++)); do
        wait_window "$title" 30 ||
            fail "no show window (player $(kill -0 "$player_pid" 2>/dev/null && echo running || echo ended)): $(cat "$session_work/player.err")"
        read -r x y w h < <(window_geometry "$found_window")
        [ "${w:-0}" -gt 100 ] &&
            depth_test_seen "$(shot depth-window)" "$x" $((y + bar)) "$w" $((h - bar)) && break
        sleep 0.5
    done
    [ $tries -lt 20 ] || fail "depth test bands wrong in the window: $depth_bands"
    escape_palette_show
    expect_no_box 0

    note "the screen saver"
    saver_session max_mouse_move=2
    read -r sw sh < <(screen_size)
    region="400x400+$((sw / 2 - 200))+$((sh / 2 - 200))"
    shot_picture "$region" 30 40 || fail "no picture on the screen"
    palette_colours_only "$picture_shot" "$region" >"$session_work/strays" ||
        fail "a colour outside the fixed palette: $(cat "$session_work/strays")"
    wait_for 10 colormap_installed "$saver_window" ||
        fail "the screen saver's colormap is not the screen's"
    xdotool key Escape
    ends_soon "Esc did not end it"

    note "the screen saver's depth test"
    # Few colours in the middle of the screen: not a picture for saver_session to wait on.
    write_settings max_mouse_move=2 fullscrn_blt_mode=1 show_depth_test=1
    start_player /s
    wait_window "$title" 30 || fail "no screen saver window"
    wait_depth_test_on_screen
    xdotool key Escape
    ends_soon "Esc did not end it"
}

case "$case_name" in
    small_screen) start_session "$depth" 1280x720 ;;
    monitors) start_session "$depth" 3200x1080 ;;
    *) start_session "$depth" ;;
esac
"test_$case_name"
note "passed"
