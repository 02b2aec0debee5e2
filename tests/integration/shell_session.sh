# Helpers of the player's end-to-end tests, sourced by each test script. A session is an X
# server of its own (Xvfb on a free display that Xvfb picks, openbox as window manager), private
# runtime, home and configuration folders (so that windows of tests running side by side never
# find one another), and a pack of its own copied from the fixture pack. Everything a session
# started is ended on exit, whatever happened.
#
# Needs: CFX_BUILD (the build folder), CFX_FIXTURE_PACK (a pack made by cfxpack new),
# CFX_FRAME_WATCH (shell_frame_watch).

set -u
session_work=
session_pids=()

# own_child <pid>: whether the process is a child of this shell. $BASHPID, not $$: in a
# subshell (a session started in one, as the side-by-side benchmark does for each screen
# size) $$ still names the outer shell, so nothing would be ours and the wait would hang.
own_child() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    set -- $stat
    [ "${2:-}" = "$BASHPID" ]
}

# The screenshots' options: on an 8-bit screen every window has a colormap of its own, and
# import reads each window through its own instead of all through the root window's.
shot_options=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() {
    echo "-- $*" >&2
}

# Ends every process that a program of this session's pack runs (found by its file), then the
# ones the session started itself.
end_session() {
    local status=$?
    if [ -n "$session_work" ]; then
        local pid exe
        for pid in $(ls /proc | grep -E '^[0-9]+$'); do
            exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
            case "$exe" in
                "$session_work"/*) kill -KILL "$pid" 2>/dev/null ;;
            esac
        done
    fi
    local i
    # Only what is still this shell's child: a pid a test has already ended may belong to
    # another process by now.
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        own_child "${session_pids[i]}" && kill "${session_pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
    if [ -n "$session_work" ]; then
        if [ $status -ne 0 ] && [ -n "${CFX_KEEP_FAILED:-}" ]; then
            echo "session kept in $session_work" >&2
        else
            rm -rf "$session_work"
        fi
    fi
    exit $status
}

# start_session <depth> [<width>x<height>]
start_session() {
    local depth=$1 size=${2:-1024x768}
    session_folders

    Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset \
        3>"$session_work/display" 2>"$session_work/xvfb.log" &
    session_pids+=($!)
    wait_for 20 test -s "$session_work/display" || {
        cat "$session_work/xvfb.log" >&2
        fail "Xvfb did not start"
    }
    export DISPLAY=":$(head -n1 "$session_work/display")"
    [ "$depth" = 8 ] && shot_options=(-descend)
    # openbox names itself before it manages windows, and a window mapped in between is never
    # mapped; its start-up command runs only once it has taken over.
    openbox --sm-disable --startup "touch '$session_work/wm-ready'" \
        >"$session_work/openbox.log" 2>&1 &
    session_pids+=($!)
    wait_for 30 test -e "$session_work/wm-ready" || {
        cat "$session_work/openbox.log" >&2
        fail "openbox did not start"
    }

    session_pack
}

# session_folders: the session's own folder, runtime, home and configuration folders, and the
# environment that points the programs there; the exit trap that ends the session.
session_folders() {
    session_work=$(mktemp -d)
    trap end_session EXIT
    trap 'exit 1' TERM INT HUP
    mkdir -p "$session_work/runtime" "$session_work/home/.config" "$session_work/home/.local/share"
    chmod 700 "$session_work/runtime"
    export XDG_RUNTIME_DIR="$session_work/runtime"
    export HOME="$session_work/home"
    export XDG_CONFIG_HOME="$session_work/home/.config"
    export XDG_DATA_HOME="$session_work/home/.local/share"
    export XDG_CURRENT_DESKTOP=
    unset XDG_CONFIG_DIRS
    export SDL_VIDEODRIVER=x11
    export SDL_AUDIODRIVER=dummy
    export ALSOFT_DRIVERS=null
    # SDL's X11 start-up keeps a D-Bus buffer for the life of the process, which the leak checker
    # of sanitizer builds would otherwise count.
    printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$session_work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$session_work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

# session_pack: the session's pack, copied from the fixture pack with the programs just built.
session_pack() {
    pack="$session_work/pack"
    cp -r "$CFX_FIXTURE_PACK" "$pack"
    cp "$CFX_BUILD/player/main/cfxplayer" "$pack/1/cfxplayer"
    cp "$CFX_BUILD/sound/cfxsound" "$pack/cfxsound"
    player="$pack/1/cfxplayer"
    data="$pack/1"
}

# wait_for <seconds> <command...>: true as soon as the command succeeds.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 20)) i
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

# start_player <arguments...>: runs the player in the background; its pid in player_pid.
start_player() {
    "$player" "$@" >"$session_work/player.out" 2>"$session_work/player.err" &
    player_pid=$!
}

# The exit code of the player started last, waiting up to the given seconds (default 30); 255
# when it did not end.
player_exit_code() {
    local seconds=${1:-30} i
    for ((i = 0; i < seconds * 20; i++)); do
        if ! kill -0 "$player_pid" 2>/dev/null; then
            wait "$player_pid"
            return $?
        fi
        sleep 0.05
    done
    return 255
}

# The files a process left in the message link folder: a window's socket and description are
# named after its handle, whose upper bits are the process number.
link_files_of() {
    local pid=$1 name
    for name in $(ls "$XDG_RUNTIME_DIR/cfx9pack" 2>/dev/null); do
        [ $((16#${name:0:8} >> 9)) -eq "$pid" ] && echo "$name"
    done
}

# The ids of the viewable windows whose title is exactly the text.
windows_named() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\"" 'index($0, t) { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
    done
}

# The first viewable window whose title is exactly the text; its id in found_window.
wait_window() {
    local title=$1 seconds=${2:-30} i
    for ((i = 0; i < seconds * 10; i++)); do
        found_window=$(windows_named "$title" | head -n1)
        [ -n "$found_window" ] && return 0
        sleep 0.1
    done
    return 1
}

# shot <name>: a screenshot of the whole screen into the session folder; prints its path.
shot() {
    local file="$session_work/$1.png"
    import -window root "${shot_options[@]}" "$file" 2>/dev/null || fail "no screenshot"
    echo "$file"
}

# How many pixels of two pictures differ.
pixels_differing() {
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# The number of distinct colours in a region (WxH+X+Y) of a picture.
colour_count() {
    convert "$1" -crop "$2" +repage -format %k info:
}

# The colour of one pixel as "r,g,b", each 0 to 255.
pixel_at() {
    local p="p{$2,$3}"
    convert "$1" -format "%[fx:int(255*$p.r+0.5)],%[fx:int(255*$p.g+0.5)],%[fx:int(255*$p.b+0.5)]" info:
}

# near <r,g,b> <r,g,b>: the colours differ by at most 8 in each channel (a 16-bit screen keeps
# 5 or 6 bits of each).
near() {
    perl -e '@a = split /,/, $ARGV[0]; @b = split /,/, $ARGV[1];
             for (0..2) { exit 1 if abs($a[$_] - $b[$_]) > 8 } exit 0' "$1" "$2"
}

# The visual settings record: 28 little-endian 32-bit fields, by name.
settings_fields=(format expert_mode max_mouse_move enable_hotkeys fullscrn_blt_mode effects_level
    enable_mouse_moving enable_camera_automoving screensize_index color_source_mode color_library
    color_library2 random_power random_seed transform_library reserved renew_time_index
    color_correct_level sp_brightness_level sp_contrast_level text_art_mode color_depth_index
    show_depth_test sleep_index show_disabled_items info_mode player_window player_window2)
declare -A settings_defaults=([format]=2 [max_mouse_move]=1 [enable_hotkeys]=1 [effects_level]=4
    [enable_mouse_moving]=1 [enable_camera_automoving]=1 [screensize_index]=13
    [color_source_mode]=3 [color_library2]=1 [random_seed]=12345 [sp_brightness_level]=250
    [sleep_index]=4 [show_disabled_items]=1)

# write_settings [name=value...]: a whole settings file of the defaults with these changes.
write_settings() {
    declare -A values=()
    local name pair
    for name in "${settings_fields[@]}"; do values[$name]=${settings_defaults[$name]:-0}; done
    for pair in "$@"; do
        name=${pair%%=*}
        [ -n "${values[$name]+set}" ] || fail "no settings field $name"
        values[$name]=${pair#*=}
    done
    local list=()
    for name in "${settings_fields[@]}"; do list+=("${values[$name]}"); done
    perl -e 'print pack("l<*", @ARGV)' "${list[@]}" >"$data/cfx9cfg.bin"
}

# settings_field <name>: the field's value in the settings file.
settings_field() {
    local name=$1 i
    for i in "${!settings_fields[@]}"; do
        if [ "${settings_fields[i]}" = "$name" ]; then
            perl -e 'open F, "<", $ARGV[0] or exit 1; binmode F; seek F, $ARGV[1], 0;
                     read(F, $b, 4) == 4 or exit 1; print unpack("l<", $b), "\n"' \
                "$data/cfx9cfg.bin" $((i * 4))
            return
        fi
    done
    fail "no settings field $name"
}

# set_settings_field <name> <value>: changes one field of the settings file in place, as
# another copy of the program saving its settings would (the registrations stay).
set_settings_field() {
    local name=$1 value=$2 i
    for i in "${!settings_fields[@]}"; do
        if [ "${settings_fields[i]}" = "$name" ]; then
            perl -e 'open F, "+<", $ARGV[0] or exit 1; binmode F; seek F, $ARGV[1], 0;
                     print F pack("l<", $ARGV[2]); close F or exit 1' \
                "$data/cfx9cfg.bin" $((i * 4)) "$value" || fail "cannot change $name"
            return
        fi
    done
    fail "no settings field $name"
}

# A preview has registered its window in the settings file (in either of its two places).
preview_registered() {
    local first second
    first=$(settings_field player_window) && second=$(settings_field player_window2) &&
        { [ "$first" != 0 ] || [ "$second" != 0 ]; }
}

# write_supercfg <Actrec> <Lastrec> <Seconds> <Once> <Playmode>
write_supercfg() {
    printf 'Format 2; Actrec %s, Lastrec %s, Seconds %s, Once %s, Playmode %s;' "$@" \
        >"$data/supercfg.bin"
}

# The current movie as the SuperCfg file tells it.
actrec() {
    sed -n 's/.*Actrec \(-\?[0-9]*\).*/\1/p' "$data/supercfg.bin"
}

# playlist_index <movie>: the "ti" of the movie's playlist entry.
playlist_index() {
    sed -n "s/^No $1 .* ti *\(-\?[0-9]*\).*/\1/p" "$data/playlist.bin"
}

# The geometry of a window as "X Y W H".
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}

# The screen's size as "W H".
screen_size() {
    xdpyinfo | awk '/dimensions:/ {split($2, s, "x"); print s[1], s[2]}'
}

# frames_drawn [count] [seconds]: the screen changed that many times (4 unless told) within the
# seconds (20 unless told). A show draws a frame only between rounds of its message queue, so once
# it drew a few more frames it has dealt with every input sent before.
frames_drawn() {
    "$CFX_FRAME_WATCH" changes "${1:-4}" "${2:-20}"
}

# still_running [frames]: the player drew that many more frames (4 unless told) and is alive: it
# had every chance to act on what came before. A show that closed its window draws no more, so
# the wait runs out instead.
still_running() {
    frames_drawn "${1:-4}" && kill -0 "$player_pid" 2>/dev/null
}

# runs_for <seconds>: the player is alive after that time; only for checks of a timer of the show
# itself, where the time is the point.
runs_for() {
    sleep "$1"
    kill -0 "$player_pid" 2>/dev/null
}

# focus <window>: gives it the keyboard.
focus() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
}

# wait_picture <region WxH+X+Y> [seconds] [colours]: waits until the region shows a picture (more
# than that many colours, 100 unless told).
wait_picture() {
    "$CFX_FRAME_WATCH" colours "${3:-100}" "${2:-30}" "$1"
}

# shot_picture <region WxH+X+Y> [seconds] [colours]: as wait_picture, and a screenshot that shows
# the picture in picture_shot.
shot_picture() {
    local i
    # The screen can go black for a moment between the watch and the shot: look again then.
    for ((i = 0; i < 5; i++)); do
        wait_picture "$@" || return 1
        picture_shot="$session_work/waiting.png"
        import -window root "${shot_options[@]}" "$picture_shot" 2>/dev/null &&
            [ "$(colour_count "$picture_shot" "$1")" -gt "${3:-100}" ] && return 0
    done
    return 1
}
