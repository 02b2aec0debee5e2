# Helpers of the dialogs' end-to-end tests, sourced after shell_session.sh. A dialog lays its
# controls out in dialog units: a quarter of its font's base width across, an eighth of its base
# height down, each place rounded to the nearest pixel. The tests work the base units out from
# the size the dialog opened at, and from them the screen places of the controls to click.

# round_div <a> <b>: the nearest whole number to a / b, for positive numbers.
round_div() {
    echo $((($1 * 2 + $2) / ($2 * 2)))
}

# dialog_placed <window>: waits (10 s at most) until the window has stopped moving and growing;
# its client origin in dialog_x, dialog_y, its size in dialog_w, dialog_h.
dialog_placed() {
    local before="" now i
    for ((i = 0; i < 40; i++)); do
        now=$(window_geometry "$1")
        [ "$now" = "$before" ] && break
        before=$now
        sleep 0.25
    done
    read -r dialog_x dialog_y dialog_w dialog_h <<<"$now"
}

# base_units_from_size <width> <height>: the base units, in base_x and base_y, of a dialog of
# dialog_w × dialog_h pixels that is that many hundredths of a dialog unit wide and high (a
# dialog shown at a fraction of its template's size is not a whole number of units).
base_units_from_size() {
    base_x=$(round_div $((dialog_w * 4 * 100)) "$1")
    base_y=$(round_div $((dialog_h * 8 * 100)) "$2")
}

# px <units>, py <units>: so many dialog units across, down, in pixels.
px() { round_div $(($1 * base_x)) 4; }
py() { round_div $(($1 * base_y)) 8; }

# click_control <x> <y> <w> <h>: a left click in the middle of a control placed in dialog units.
click_control() {
    xdotool mousemove --sync $((dialog_x + $(px $(($1 * 2 + $3))) / 2)) \
        $((dialog_y + $(py $(($2 * 2 + $4))) / 2)) click 1
}

# wait_other_window <title> <window> [seconds]: a viewable window with that title other than the
# one given, waited for 30 seconds unless told; its id in found_window.
wait_other_window() {
    local seconds=${3:-30} i
    for ((i = 0; i < seconds * 10; i++)); do
        found_window=$(windows_named "$1" | grep -v "^$2\$" | head -n1)
        [ -n "$found_window" ] && return 0
        sleep 0.1
    done
    return 1
}

# save_dialog_shot <name> <window>: the window as a picture under CFX_SCREENSHOT_DIR, when set.
save_dialog_shot() {
    [ -n "${CFX_SCREENSHOT_DIR:-}" ] || return 0
    local sx sy sw sh
    sleep 0.3
    read -r sx sy sw sh < <(window_geometry "$2")
    import -window root -crop "${sw}x${sh}+${sx}+${sy}" +repage "$CFX_SCREENSHOT_DIR/$1.png"
}
