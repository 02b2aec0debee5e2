#!/usr/bin/env bash
# Runs a test program on an X server of its own: Xvfb at the given depth (on a free display
# number that Xvfb picks itself) with openbox as window manager. Both are ended afterwards.
# With "800x600" as third word the screen is 1024x768 and the monitor gets an 800x600 mode too,
# so that a real mode change can be made.
# Usage: platform_ddraw_xvfb.sh <program> <depth> [800x600]
set -u
program=$1
depth=$2
extra_mode=${3:-}
size=640x480
[ -n "$extra_mode" ] && size=1024x768
work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "$size"x"$depth" -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# openbox claims the screen (_NET_SUPPORTING_WM_CHECK) before it is ready to manage windows; a
# window mapped in between is never mapped, and SDL waits for that forever. The start-up
# command runs only once openbox has taken over, so its file is the sign to go on.
openbox --sm-disable --startup "touch '$work/wm-ready'" >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 300); do
    [ -e "$work/wm-ready" ] && break
    sleep 0.1
done
if [ ! -e "$work/wm-ready" ]; then
    echo "openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi

if [ "$extra_mode" = 800x600 ]; then
    xrandr --newmode 800x600_60 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync &&
        xrandr --addmode screen 800x600_60 || exit 1
    export CFX_EXPECT_MODE=800x600
fi

# SDL's X11 start-up keeps a D-Bus buffer for the life of the process, which the leak checker
# of sanitizer builds would otherwise count against the test.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

SDL_VIDEODRIVER=x11 CFX_EXPECT_DEPTH="$depth" "$program"
