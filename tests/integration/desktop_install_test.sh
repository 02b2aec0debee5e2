#!/usr/bin/env bash
# The pack installed for the whole system and run the way a Linux desktop runs it: installed by
# root into a prefix of its own, used by an ordinary user (nobody) whose files live in private
# XDG folders, on an X screen of 3200 x 1080 split into two RandR monitors of different sizes.
#
#   host      the real screen-saver host shows "cfxplayer -root" on both monitors; deactivated,
#             every player ends within a second, the sound fades out and its player stays, no
#             player socket is left and the user's settings file is as before
#   user      a show, the sound settings and cfxpack add-movie write only into the user's own
#             folders; the prefix is byte for byte as installed
#   uninstall scripts/uninstall-system leaves the prefix as it was before the install
#
# Needs root (runuser, a root-owned prefix) and the host (xscreensaver); without them the test is
# skipped (exit code 77).
# Usage: desktop_install_test.sh <case>      (CFX_BUILD: the build folder; CFX_SOURCE: the tree)
set -u
case_name=$1
skip() {
    echo "SKIP: $*" >&2
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
note() {
    echo "-- $*" >&2
}
[ "$(id -u)" = 0 ] || skip "needs root for a root-owned prefix and runuser"
command -v runuser >/dev/null || skip "runuser is missing"
id nobody >/dev/null 2>&1 || skip "there is no user nobody"
if [ "$case_name" = host ]; then
    command -v xscreensaver >/dev/null || skip "the screen-saver host is not installed (scripts/setup)"
fi

work=$(mktemp -d)
chmod 755 "$work"
pids=()
end() {
    local status=$?
    # The user's processes of this test: the ones running a program of the prefix, and the host.
    local pid exe
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        case "$exe" in
            "$work"/*) kill -KILL "$pid" 2>/dev/null ;;
        esac
    done
    [ -n "${host_pid:-}" ] && kill "$host_pid" 2>/dev/null
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    wait 2>/dev/null
    if [ $status -ne 0 ] && [ -n "${CFX_KEEP_FAILED:-}" ]; then
        echo "kept in $work" >&2
    else
        rm -rf "$work"
    fi
    exit $status
}
trap end EXIT
trap 'exit 1' TERM INT HUP

wait_for() {  # <seconds> <command...>
    local tries=$(($1 * 20)) i
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

# The prefix as a list of names, kinds, modes, owners and contents, hashed.
prefix_sum() {
    (cd "$1" && find . -printf '%p %y %m %u %l\n' | sort && find . -type f -print0 | sort -z |
        xargs -0 sha256sum) | sha256sum | cut -d' ' -f1
}

# ---- The install, by root ----------------------------------------------------------------------
prefix="$work/prefix"
mkdir "$prefix"
before_install=$(prefix_sum "$prefix")
CFX_BUILD="$CFX_BUILD" CFX_NO_HOST_LINKS=1 "$CFX_SOURCE/scripts/install-system" "$prefix" \
    >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "install-system failed"; }
for file in bin/cfxplayer bin/cfxsound bin/cfxpack share/cfx9pack/1/playlist.bin \
    share/cfx9pack/datas.0 share/xscreensaver/config/cfxplayer.xml \
    share/applications/cfx9pack-show.desktop share/icons/hicolor/256x256/apps/cfxplayer.png \
    share/man/man6/cfxplayer.6; do
    [ -e "$prefix/$file" ] || fail "$file was not installed"
done
[ "$(readlink -f "$prefix/libexec/xscreensaver/cfxplayer")" = "$prefix/bin/cfxplayer" ] ||
    fail "the host's link does not lead to the player"
installed=$(prefix_sum "$prefix")

if [ "$case_name" = uninstall ]; then
    "$CFX_SOURCE/scripts/uninstall-system" "$prefix" >/dev/null || fail "uninstall-system failed"
    [ "$(prefix_sum "$prefix")" = "$before_install" ] || {
        find "$prefix" >&2
        fail "the uninstall left the prefix otherwise than before the install"
    }
    note "uninstall: the prefix is as before"
    exit 0
fi

# ---- The user's session ------------------------------------------------------------------------
user="$work/user"
mkdir -p "$user/home" "$user/runtime"
chmod 700 "$user/runtime"
chown -R nobody "$user"
printf '[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\n[wave]\nfile = %s\n' \
    "$user/sound.wav" >"$work/alsoft.conf"
chmod 644 "$work/alsoft.conf"

Xvfb -displayfd 3 -screen 0 3200x1080x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
# Two monitors of different sizes on the one screen, as the host and the player see them.
xrandr --setmonitor first 1920/508x1080/286+0+0 screen >/dev/null || fail "xrandr --setmonitor"
xrandr --setmonitor second 1280/339x1024/271+1920+0 none >/dev/null || fail "xrandr --setmonitor"

as_user() {
    runuser -u nobody -- env -i HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" \
        DISPLAY="$DISPLAY" PATH="$prefix/bin:/usr/bin:/bin" ALSOFT_CONF="$work/alsoft.conf" \
        SDL_AUDIODRIVER=dummy "$@"
}
user_pack="$user/home/.local/share/cfx9pack"

# The live (not yet reaped) players of the user.
# Live (not ended) processes of this install by name: only programs run from the prefix count,
# so another test or install running on the machine at the same time is not mistaken for ours.
cat >"$work/count-live" <<EOF
#!/bin/sh
n=0
for pid in \$(pgrep -u nobody -x "\$1"); do
    exe=\$(readlink "/proc/\$pid/exe" 2>/dev/null) || continue
    case "\$exe" in "$prefix"/*) ;; *) continue ;; esac
    [ "\$(awk '{ print \$3 }' "/proc/\$pid/stat" 2>/dev/null)" = Z ] || n=\$((n + 1))
done
echo \$n
EOF
chmod +x "$work/count-live"
live_players() { "$work/count-live" cfxplayer; }
sound_players() { "$work/count-live" cfxsound; }
# The largest sample of the last <seconds> of the sound written so far (16-bit stereo, 44.1 kHz).
sound_peak() {
    python3 - "$user/sound.wav" "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()[44:]
tail = data[-int(float(sys.argv[2]) * 44100) * 4:]
tail = tail[: len(tail) // 2 * 2]
print(max((abs(v) for v in struct.unpack("<%dh" % (len(tail) // 2), tail)), default=0))
EOF
}
# A region of two screenshots a second apart: "<standard deviation> <changed pixels>".
shoot() {
    import -window root "$work/$1.png" || fail "no screenshot"
}
region_facts() {  # <geometry>
    local sd changed
    sd=$(convert "$work/shot1.png" -crop "$1" +repage -colorspace gray -format '%[fx:standard_deviation]' info:)
    changed=$(compare -metric AE -crop "$1" "$work/shot1.png" "$work/shot2.png" null: 2>&1 | cut -d' ' -f1)
    echo "$sd $changed"
}

if [ "$case_name" = host ]; then
    cat >"$user/home/.xscreensaver" <<'EOF'
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
programs:	cfxplayer -root				    \n
EOF
    chown nobody "$user/home/.xscreensaver"
    as_user xscreensaver -no-splash -verbose >"$work/host.log" 2>&1 &
    host_pid=$!
    wait_for 20 as_user xscreensaver-command -version || fail "the host did not start"
    settings_before=$(md5sum "$user_pack/1/cfx9cfg.bin" 2>/dev/null || echo none)

    as_user xscreensaver-command -activate >/dev/null 2>&1 || fail "the host did not activate"
    wait_for 20 sh -c "[ \$('$work/count-live' cfxplayer) -eq 2 ]" ||
        fail "the host did not start one player per monitor ($(live_players) running)"
    sleep 4
    shoot shot1
    sleep 1
    shoot shot2
    for monitor in 1920x1080+0+0 1280x1024+1920+0; do
        read -r sd changed < <(region_facts "$monitor")
        note "monitor $monitor: standard deviation $sd, $changed pixels changed in a second"
        awk -v sd="$sd" 'BEGIN { exit !(sd > 0.03) }' || fail "monitor $monitor shows no picture"
        awk -v n="${changed:-0}" 'BEGIN { exit !(n > 5000) }' ||
            fail "the show on monitor $monitor does not animate"
    done
    [ "$(sound_players)" -ge 1 ] || fail "no sound player runs"
    peak=$(sound_peak 1)
    note "sound while the show runs: peak $peak"
    [ "$peak" -gt 200 ] || fail "no sound while the show runs"

    started=$(date +%s%N)
    as_user xscreensaver-command -deactivate >/dev/null 2>&1 || fail "the host did not deactivate"
    wait_for 3 sh -c "[ \$('$work/count-live' cfxplayer) -eq 0 ]" ||
        { ps -u nobody -o pid=,stat=,wchan:20=,comm= >&2; fail "players still run after deactivation"; }
    took=$((($(date +%s%N) - started) / 1000000))
    note "every player ended $took ms after the deactivation"
    # Within a second; on a machine loaded beyond its cores a frame alone can take that long, so
    # there only a player that hangs on the signal fails.
    limit=1000
    awk -v load="$(cut -d' ' -f1 /proc/loadavg)" -v cores="$(nproc)" 'BEGIN { exit !(load > cores) }' &&
        limit=3000 && note "the machine is loaded beyond its cores: allowing $limit ms"
    [ $took -le $limit ] || fail "the players took $took ms to end"
    sleep 2
    [ "$(sound_players)" -ge 1 ] || fail "the sound player did not stay"
    peak=$(sound_peak 0.5)
    note "sound after the show: peak $peak"
    [ "$peak" -le 2 ] || fail "the sound did not fade out (peak $peak)"
    for info in "$user/runtime/cfx9pack/"*.info; do
        [ -e "$info" ] || continue
        grep -q "Chromaflux Sound" "$info" || fail "a player's socket is left: $info"
    done
    [ "$(md5sum "$user_pack/1/cfx9cfg.bin" 2>/dev/null || echo none)" = "$settings_before" ] ||
        fail "the host's shows changed the user's settings file"
    grep -q 'forked "cfxplayer --root"\|forked "cfxplayer -root"' "$work/host.log" ||
        fail "the host's log does not show the mode started"

    # The host's settings program reads the mode's description from its own folder only. Shown
    # that folder with the installed description beside the host's own (a bind mount in a mount
    # namespace of the test's own, so the machine's folder stays as it is), it reads ours.
    host_config=/usr/share/xscreensaver/config
    if command -v xscreensaver-settings >/dev/null && [ -d "$host_config" ] &&
        unshare -m true 2>/dev/null; then
        mkdir "$work/config"
        cp "$host_config"/*.xml "$work/config/"
        cp "$prefix/share/xscreensaver/config/cfxplayer.xml" "$work/config/"
        chmod -R a+rX "$work/config"
        unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/config" \
            "$host_config" runuser -u nobody -- env -i HOME="$user/home" \
            XDG_RUNTIME_DIR="$user/runtime" DISPLAY="$DISPLAY" PATH="$prefix/bin:/usr/bin:/bin" \
            ALSOFT_CONF="$work/alsoft.conf" timeout 6 xscreensaver-settings --debug \
            >"$work/settings.log" 2>&1
        grep -q "reading $host_config/cfxplayer.xml" "$work/settings.log" ||
            fail "the host's settings did not read the mode's description"
        grep -q 'Chromaflux 9 Lumivex Pack' "$work/config/cfxplayer.xml" || fail "no label"
        note "the host's settings read $host_config/cfxplayer.xml"
        # Its preview of the mode ends with it.
        wait_for 5 sh -c "[ \$('$work/count-live' cfxplayer) -eq 0 ]" ||
            fail "the settings' preview outlived the settings"
    else
        note "the host's settings program or a mount namespace is not at hand: its reading is not checked"
    fi
fi

if [ "$case_name" = user ]; then
    # A show the user starts, ended as a desktop would end it.
    as_user cfxplayer /w >"$work/show.log" 2>&1 &
    show=$!
    wait_for 20 test -f "$user_pack/1/cfx9transformlib.bin" || fail "the show made no user pack"
    sleep 2
    # The player itself, below runuser, ends on the signal as on a desktop's log-out.
    kill -TERM $(ps -u nobody -o pid=,comm= | awk '$2 == "cfxplayer" { print $1 }')
    wait $show || fail "the windowed show ended with $?"
    [ -f "$user_pack/1/cfx9cfg.bin" ] || fail "the show saved no settings in the user's pack"
    [ -f "$user_pack/cfxsoundcfg.bin" ] || fail "no sound settings in the user's pack"
    grep -qx "InstallPath=$user_pack" "$user/home/.config/Pictovia/CFX9Pack.reg" ||
        fail "the key file does not record the user's pack"
    # The user's own movie goes into the user's pack, numbered after the shipped ones.
    convert -size 320x200 gradient:red-blue "$work/own.jpg" && chmod 644 "$work/own.jpg"
    as_user cfxpack add-movie "$user_pack" "$work/own.jpg" >"$work/add.log" 2>&1 ||
        { cat "$work/add.log" >&2; fail "cfxpack add-movie failed"; }
    shipped=$(ls "$prefix/share/cfx9pack/1" | grep -c '^data\.')
    [ -f "$user_pack/1/data.$((shipped + 1))" ] || fail "the added movie is not data.$((shipped + 1))"
    # Everything the user's programs made is the user's, below the user's folders.
    # (The test's own folder and the folder the programs were started in; the prefix is checked
    # whole below.)
    strays=$(find "$work" "$PWD" -user nobody -newer "$work/alsoft.conf" 2>/dev/null |
        grep -v "^$user" | head -5)
    [ -z "$strays" ] || fail "files written outside the user's folders: $strays"
fi

[ "$(prefix_sum "$prefix")" = "$installed" ] || fail "the prefix changed while the user ran the pack"
note "$case_name: the prefix is byte for byte as installed"
