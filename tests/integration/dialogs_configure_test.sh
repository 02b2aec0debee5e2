#!/usr/bin/env bash
# End-to-end tests of the Configure dialog (cfxplayer /v) on an X server of its own: driven with
# xdotool at the controls' places worked out from the template's dialog units, checked in the
# settings and library files it writes and in screenshots of its live preview.
# Usage: dialogs_configure_test.sh <case> <depth>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_session.sh"
. "$here/dialog_controls.sh"

case_name=$1
depth=$2
title="Chromaflux 9 Lumivex Pack"

# Controls of template 1004 in dialog units: x y w h.
declare -A control=(
    [picture_size]="14 18 136 15" [preview]="14 44 136 86" [help]="14 141 42 15"
    [test_show]="108 141 42 15" [defaults]="14 172 42 15" [ok]="61 172 42 15"
    [apply]="108 172 42 15" [size]="49 234 66 15"
    [colour_source]="173 18 136 15" [random_power]="173 49 136 15" [new_random]="173 80 50 15"
    [random_to_library]="227 80 82 15" [colour_item]="173 110 136 15"
    [colour_item2]="173 141 136 15" [mix]="173 172 136 15" [contrast]="173 203 136 15"
    [brightness]="173 234 136 15" [reset]="243 256 6 6" [transform_item]="332 18 136 15"
    [mix_to_library]="332 49 137 15" [sleep_time]="332 234 136 15"
)

# The trackbar's channel ends this far inside the control, in pixels at 96 dpi.
channel_margin=8
# The desktop scale the dialogs open at (GDK_SCALE): 1 is 96 dpi.
scale=1

# open_dialog: starts the dialog, waits until it is placed; its client origin in dialog_x,
# dialog_y, its size in dialog_w, dialog_h, and the dialog font's base units in base_x, base_y.
open_dialog() {
    GDK_SCALE=$scale start_player /v
    wait_window "$title" 30 || fail "no Configure dialog"
    dialog=$found_window
    dialog_placed "$dialog"
    # The height is 0.91 of the template's 294 units; the width all of its 482 units or 0.35.
    if [ "$(settings_field expert_mode)" = 0 ]; then
        base_units_from_size $((482 * 35)) $((294 * 91))
    else
        base_units_from_size $((482 * 100)) $((294 * 91))
    fi
    note "dialog at $dialog_x,$dialog_y, $dialog_w x $dialog_h, base units $base_x x $base_y"
    focus "$dialog"
    wait_picture "$(preview_region)" 30 || fail "no preview picture"
    settle
}

preview_region() {
    echo "$(px 136)x$(py 86)+$((dialog_x + $(px 14)))+$((dialog_y + $(py 44)))"
}

# settle: the preview drew a few more frames. It draws only between rounds of the dialog's
# message queue, so by then every input sent before was handled. A preview that shows a still
# picture (all black) lets the wait run out after a few seconds.
settle() {
    "$CFX_FRAME_WATCH" changes 3 4 "$(preview_region)" || true
}

# click <control>: a left click in the middle of the control; then the dialog has handled it.
click() {
    press_at "$1"
    settle
}

press_at() {
    local x y w h
    read -r x y w h <<<"${control[$1]}"
    click_control "$x" "$y" "$w" "$h"
}

# thumb_at <control> <position> <min> <max>: the screen place of the thumb's centre in
# thumb_x, thumb_y.
thumb_at() {
    local x y w h
    read -r x y w h <<<"${control[$1]}"
    local margin=$((channel_margin * scale))
    local left=$(($(px "$x") + margin)) right=$(($(px $((x + w))) - margin))
    thumb_y=$((dialog_y + $(py $((y * 2 + h))) / 2 + 2))
    thumb_x=$((dialog_x + left + ($2 - $3) * (right - left) / ($4 - $3)))
}

# drag <control> <position now> <min> <max> <position wanted>: takes the thumb there, or with
# "left" or "right" beyond that end of the channel.
drag() {
    local to from
    case $5 in
        left) thumb_at "$1" "$3" "$3" "$4" && to=$((thumb_x - 60)) ;;
        right) thumb_at "$1" "$4" "$3" "$4" && to=$((thumb_x + 60)) ;;
        *) thumb_at "$1" "$5" "$3" "$4" && to=$thumb_x ;;
    esac
    thumb_at "$1" "$2" "$3" "$4"
    from=$thumb_x
    xdotool mousemove "$from" "$thumb_y" mousedown 1
    sleep 0.1
    xdotool mousemove $(((from + to) / 2)) "$thumb_y"
    sleep 0.1
    xdotool mousemove "$to" "$thumb_y"
    sleep 0.2
    # The thumb follows the last move it saw; a second one makes sure it saw this place.
    xdotool mousemove "$to" $((thumb_y + 1))
    sleep 0.2
    xdotool mouseup 1
    settle
}

# grab <control> <position now> <min> <max>: the keyboard to the slider, its thumb unmoved.
grab() {
    thumb_at "$1" "$2" "$3" "$4"
    xdotool mousemove "$thumb_x" "$thumb_y" click 1
    settle
}

key() {
    xdotool key --delay 30 "$@"
    settle
}

# crop <shot> <control>: the control's part of a screenshot, as a file of its own.
crop() {
    local x y w h
    read -r x y w h <<<"${control[$2]}"
    local out="${1%.png}-$2.png"
    convert "$1" -crop "$(($(px $((x + w))) - $(px "$x")))x$(($(py $((y + h))) - $(py "$y")))+$((dialog_x + $(px "$x")))+$((dialog_y + $(py "$y")))" +repage "$out"
    echo "$out"
}

expect_field() {
    local got
    got=$(settings_field "$1")
    [ "$got" = "$2" ] || fail "$1 is $got, expected $2${3:+ ($3)}"
}

close_with_ok() {
    press_at ok
    player_exit_code 20
    local got=$?
    [ $got = 0 ] || fail "the dialog ended with $got"
}

# One library file of n copies of the built-in Transform Library item, those named disabled.
write_transform_library() {
    local count=$1
    shift
    perl -e 'my ($file, $count, @off) = @ARGV; my %off = map { $_ => 1 } @off;
             open F, "<", $file or die; binmode F; local $/; my $all = <F>; close F;
             my $item = substr($all, 4, 192);
             my $out = pack("l<", 2);
             for my $i (0 .. $count - 1) {
                 my $r = $item; substr($r, 184, 4) = pack("l<", $off{$i} ? 1 : 0); $out .= $r;
             }
             open F, ">", $file or die; binmode F; print F $out; close F' \
        "$data/cfx9transformlib.bin" "$count" "$@"
}

transform_disabled() {
    perl -e 'open F, "<", $ARGV[0] or exit 1; binmode F; seek F, 4 + 192 * $ARGV[1] + 184, 0;
             read(F, $b, 4) == 4 or exit 1; print unpack("l<", $b), "\n"' \
        "$data/cfx9transformlib.bin" "$1"
}

test_sizes() {
    write_settings expert_mode=0
    open_dialog
    local small=$dialog_w full
    full=$(px 482)
    [ "$small" = "$(round_div $((full * 35)) 100)" ] ||
        fail "the small dialog is $small wide, not 35 % of $full"
    shot small >/dev/null
    click size
    wait_for 10 sh -c "[ \"\$(xwininfo -id $dialog | awk '/^ *Width/ {print \$NF}')\" = $full ]" ||
        fail "Expert Menu did not widen the dialog to $full"
    close_with_ok
    expect_field expert_mode 1
    note "opened again it is wide at once"
    open_dialog
    [ "$dialog_w" = "$full" ] || fail "the expert dialog opened $dialog_w wide"
    click size
    wait_for 10 sh -c "[ \"\$(xwininfo -id $dialog | awk '/^ *Width/ {print \$NF}')\" = $small ]" ||
        fail "Small Menu did not narrow the dialog"
    close_with_ok
    expect_field expert_mode 0
}

test_contrast() {
    write_settings expert_mode=1 sp_contrast_level=0
    open_dialog
    drag contrast 500 0 1000 left
    click apply
    expect_field sp_contrast_level -500 "the contrast slider at its left end"
    close_with_ok
    note "the mix slider at its right end"
    write_settings expert_mode=1 color_source_mode=2
    open_dialog
    drag mix 10000 0 20000 right
    close_with_ok
    expect_field color_correct_level 10000
}

# Source 2 (Color Library) on the colour source slider; then a click on each control of the
# other sources does nothing, and one on each of its own controls changes its setting.
test_source_enabling() {
    write_settings expert_mode=1 color_source_mode=3 random_power=3 transform_library=0
    open_dialog
    grab colour_source 3 0 3
    key Left
    click apply
    expect_field color_source_mode 2
    local seed
    seed=$(settings_field random_seed)
    note "controls of the random and transform sources are disabled"
    local colours transforms
    colours=$(stat -c %s "$data/cfx9colorlib.bin")
    transforms=$(stat -c %s "$data/cfx9transformlib.bin")
    click new_random
    click random_to_library
    drag random_power 3 0 8 right
    click apply
    expect_field color_source_mode 2 "New Random is disabled"
    expect_field random_seed "$seed" "New Random is disabled"
    expect_field random_power 3 "the random power slider is disabled"
    note "controls of the Color Library source are enabled"
    drag mix 10000 0 20000 5000
    drag contrast 500 0 1000 750
    # The preview has made the mix by now; it becomes a new Transform Library item.
    sleep 0.5
    click mix_to_library
    close_with_ok
    expect_field color_correct_level -5000
    expect_field sp_contrast_level 250
    [ "$(stat -c %s "$data/cfx9colorlib.bin")" = "$colours" ] ||
        fail "Random to Color Library is disabled, yet the Color Library grew"
    [ "$(stat -c %s "$data/cfx9transformlib.bin")" = $((transforms + 192)) ] ||
        fail "Mix+Contrast+Brightness to Transform Lib. did not add an item"
}

test_cancel() {
    write_settings expert_mode=1 effects_level=6 renew_time_index=3 color_depth_index=2 \
        show_depth_test=1 show_disabled_items=1 sp_brightness_level=250
    open_dialog
    grab brightness 750 0 1000
    key Next Next
    note "Esc: Cancel still saves what the controls show (Page Down: one page up the range)"
    key Escape
    player_exit_code 20
    [ $? = 0 ] || fail "Esc did not end the dialog"
    expect_field sp_brightness_level 270
    local field
    for field in effects_level renew_time_index color_depth_index show_depth_test \
        show_disabled_items; do
        expect_field "$field" 0 "a setting without a control"
    done
    note "the close box saves as well"
    open_dialog
    grab brightness 770 0 1000
    key Prior
    # The window manager's close (Alt+F4 in openbox) asks the window to close.
    key alt+F4
    player_exit_code 20
    [ $? = 0 ] || fail "the close box did not end the dialog"
    expect_field sp_brightness_level 260
}

test_transform_skip() {
    # A first run makes the library; then items 2 and 3 of six are disabled.
    write_settings expert_mode=1 color_source_mode=3 show_disabled_items=0
    open_dialog
    close_with_ok
    write_transform_library 6 2 3
    write_settings expert_mode=1 color_source_mode=3 show_disabled_items=0
    open_dialog
    # The playlist chose the item; Home starts from the first. A page of six items is 0, so the
    # click that gives the slider the keyboard moves nothing.
    grab transform_item 0 0 5
    key Home Right
    click apply
    expect_field transform_library 1
    grab transform_item 1 0 5
    key Right
    click apply
    expect_field transform_library 4 "moved right onto disabled item 2"
    grab transform_item 4 0 5
    key Left
    close_with_ok
    expect_field transform_library 1 "moved left onto disabled item 3"
    local i want
    for i in 0 1 2 3 4 5; do
        want=0
        if [ $i = 2 ] || [ $i = 3 ]; then want=1; fi
        [ "$(transform_disabled $i)" = $want ] || fail "item $i lost or gained a disable mark"
    done
}

# Screenshots of the preview control: it animates, and a smaller picture size shows within a
# few frames.
test_live_preview() {
    write_settings expert_mode=0 screensize_index=13 sleep_index=4
    open_dialog
    local a b
    a=$(crop "$(shot preview-1)" preview)
    sleep 0.3
    b=$(crop "$(shot preview-2)" preview)
    local changed
    changed=$(pixels_differing "$a" "$b")
    note "$changed preview pixels changed in 0.3 s"
    [ "$changed" -gt 500 ] || fail "the preview does not animate"
    [ "$(convert "$a" -format %k info:)" -gt 1000 ] || fail "the preview shows no picture"
    note "the smallest picture size: 12 x 9 pixels stretched, at most 108 colours"
    grab picture_size 13 0 13
    key Home
    local i colours=0
    for ((i = 0; i < 10; i++)); do
        b=$(crop "$(shot preview-small)" preview)
        colours=$(convert "$b" -format %k info:)
        [ "$colours" -le 108 ] && break
        sleep 0.1
    done
    [ "$colours" -le 108 ] || fail "the preview did not follow the picture size ($colours colours)"
    note "followed within $((i * 100 + 300)) ms"
    close_with_ok
    expect_field screensize_index 0
}

# A preview in cfxpreviewhost hears Apply and shows the new colours: brightness 0 turns it black.
test_apply_notifies() {
    write_settings expert_mode=1 color_source_mode=3 sp_brightness_level=250 max_mouse_move=2
    "$CFX_PREVIEW_HOST" --size 320x240 -- "$player" /p >"$session_work/host.out" \
        2>"$session_work/host.err" &
    session_pids+=($!)
    wait_for 30 test -s "$session_work/host.out" || fail "no host window"
    # The host tells the preview area's window first.
    local area
    area=$(head -n1 "$session_work/host.out" | cut -d' ' -f1)
    wait_for 30 preview_registered ||
        fail "the preview did not register its window"
    local host
    host=$(xdotool search --name "Display Settings" | head -n1)
    [ -n "$host" ] || fail "no host window"
    xdotool windowmove "$host" 690 420
    open_dialog
    # Side by side: the dialog in the top left corner, the host beside it.
    xdotool windowmove "$dialog" 0 0
    sleep 0.5
    read -r dialog_x dialog_y _ _ < <(window_geometry "$dialog")
    local hx hy hw hh
    read -r hx hy hw hh < <(window_geometry "$area")
    local region="200x150+$((hx + hw / 2 - 100))+$((hy + hh / 2 - 75))"
    wait_picture "$region" 30 || fail "nothing in the preview"
    local before
    before=$(convert "$(shot host)" -crop "$region" +repage -colorspace gray -format '%[fx:int(255*mean)]' info:)
    grab brightness 750 0 1000
    key --repeat 25 Prior
    click apply
    expect_field sp_brightness_level 0
    # The preview's frame fades to black as its tiles take the new source in; a slow build
    # takes longer to get there.
    local i mean=$before
    for ((i = 0; i < 120; i++)); do
        mean=$(convert "$(shot host)" -crop "$region" +repage -colorspace gray -format '%[fx:int(255*mean)]' info:)
        [ "$mean" -le 8 ] && break
        sleep 0.25
    done
    note "the preview's mean grey went from $before to $mean"
    [ "$mean" -le 8 ] || [ $((mean * 4)) -le "$before" ] ||
        fail "the preview did not take the new colours (mean grey $before, then $mean)"
    close_with_ok
}

# A pack folder without write permission: saving fails, the dialog stays and works.
test_read_only() {
    write_settings expert_mode=1 sp_contrast_level=0
    local before
    before=$(md5sum <"$data/cfx9cfg.bin")
    chmod a-w "$data" "$data/cfx9cfg.bin"
    # Root writes anywhere; without the capabilities that let it, the modes count.
    if [ "$(id -u)" = 0 ]; then
        local real=$player
        player="$session_work/player-without-overrides"
        printf '#!/bin/sh\nexec setpriv --bounding-set -dac_override,-dac_read_search,-fowner --inh-caps -all -- "%s" "$@"\n' \
            "$real" >"$player"
        chmod +x "$player"
    fi
    open_dialog
    drag contrast 500 0 1000 left
    click apply
    still_running 1 || fail "a failed save ended the dialog"
    click size
    wait_for 10 sh -c "[ \"\$(xwininfo -id $dialog | awk '/^ *Width/ {print \$NF}')\" = $(round_div $(($(px 482) * 35)) 100) ]" ||
        fail "the dialog no longer answers"
    close_with_ok
    chmod u+w "$data" "$data/cfx9cfg.bin"
    [ "$(md5sum <"$data/cfx9cfg.bin")" = "$before" ] || fail "the read-only file changed"
}

# Two dialogs at once: each works, the last one closed has the last word.
test_twice() {
    write_settings expert_mode=1 sp_contrast_level=0 sleep_index=4
    open_dialog
    local first_pid=$player_pid first=$dialog
    xdotool windowmove "$first" 0 0
    sleep 0.5
    start_player /v
    wait_other_window "$title" "$first" 10 || fail "no second dialog"
    local second=$found_window
    dialog=$second
    xdotool windowmove "$second" 300 200
    sleep 0.5
    read -r dialog_x dialog_y _ _ < <(window_geometry "$second")
    focus "$second"
    grab contrast 500 0 1000
    key Right Right Right
    close_with_ok
    expect_field sp_contrast_level 3
    kill -0 "$first_pid" || fail "the first dialog ended with the second"
    player_pid=$first_pid
    dialog=$first
    read -r dialog_x dialog_y _ _ < <(window_geometry "$first")
    focus "$first"
    close_with_ok
    expect_field sp_contrast_level 0
}

# "Preview": a full-screen test show of the current Transform Library item, waited for; back in
# the dialog the settings are read again, but the test show's info line stays its own.
test_test_show() {
    write_settings expert_mode=1 color_source_mode=3 enable_hotkeys=0 info_mode=0 \
        sp_contrast_level=0
    open_dialog
    drag contrast 500 0 1000 left
    press_at test_show
    local child="" i
    for ((i = 0; i < 100; i++)); do
        child=$(pgrep -P "$player_pid" | head -n1)
        [ -n "$child" ] && break
        sleep 0.1
    done
    [ -n "$child" ] || fail "Preview started no test show"
    local item
    item=$(settings_field transform_library)
    [ "$(tr '\0' ' ' </proc/"$child"/cmdline)" = "$player /t $item " ] ||
        fail "the test show runs as $(tr '\0' ' ' </proc/"$child"/cmdline)"
    expect_field sp_contrast_level -500 "saved before the test show"
    read -r sw sh < <(screen_size)
    local show=""
    for ((i = 0; i < 300; i++)); do
        show=$(xdotool search --onlyvisible --pid "$child" 2>/dev/null | head -n1)
        [ -n "$show" ] &&
            [ "$(xwininfo -id "$show" | awk '/^ *Width/ {print $NF}')" = "$sw" ] && break
        show=""
        sleep 0.1
    done
    [ -n "$show" ] || fail "the test show is not full screen"
    wait_picture "200x200+$((sw / 2 - 100))+$((sh / 2 - 100))" 30 16 ||
        fail "the test show shows nothing"
    frames_drawn
    kill -0 "$player_pid" || fail "the dialog ended with the test show running"
    note "a key ends the test show; the dialog comes back"
    xdotool key space
    wait_for 20 sh -c "! kill -0 $child 2>/dev/null" || fail "the test show did not end"
    [ "$(settings_field info_mode)" = 1 ] || note "the test show saved info mode $(settings_field info_mode)"
    wait_picture "$(preview_region)" 30 || fail "the dialog's preview did not come back"
    settle
    close_with_ok
    expect_field info_mode 0 "the test show's info line stays its own"
    expect_field sp_contrast_level -500
    expect_field transform_library "$item"
}

# At 96 and 192 dpi: the dialog, its font and its controls scale, small and expert, and the
# places worked out from the dialog units still hit the controls.
test_scaled() {
    for scale in 1 2; do
        note "scale $scale"
        write_settings expert_mode=0 sp_contrast_level=0
        open_dialog
        # The font at twice the size is about twice as large; its own metrics decide.
        [ $((base_x - 6 * scale)) -ge -1 ] && [ $((base_x - 6 * scale)) -le 1 ] &&
            [ $((base_y - 13 * scale)) -ge -1 ] && [ $((base_y - 13 * scale)) -le 1 ] ||
            fail "base units $base_x x $base_y at scale $scale"
        local full
        full=$(px 482)
        [ "$dialog_w" = "$(round_div $((full * 35)) 100)" ] || fail "the small dialog is $dialog_w wide"
        save_dialog_shot "configure_dialog_small_$((96 * scale))dpi" "$dialog"
        click size
        wait_for 10 sh -c "[ \"\$(xwininfo -id $dialog | awk '/^ *Width/ {print \$NF}')\" = $full ]" ||
            fail "Expert Menu did not widen the dialog to $full"
        settle
        save_dialog_shot "configure_dialog_$((96 * scale))dpi" "$dialog"
        drag contrast 500 0 1000 left
        close_with_ok
        expect_field sp_contrast_level -500 "the contrast slider at its left end, scale $scale"
        expect_field expert_mode 1
    done
}

if [ "$case_name" = scaled ]; then
    start_session "$depth" 1600x1200
else
    start_session "$depth"
fi
"test_$case_name"
