#!/usr/bin/env bash
# The connection dialog's "Edit device..." button under Xvfb, with a remote device in use at a
# port where nobody answers: it opens the device dialog and scope keeps running. An edited port
# is the one the connection then uses (signalhub on loopback answers there), and a device made
# local continues on the virtual port service; either edit is in ZUL.INI at the end.
# Usage: connect_edit_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or xdotool.
set -u
bin=$1
export QT_QPA_PLATFORM=xcb
. "$(dirname "$0")/../support/xvfb.sh"

fail() {
    echo "FAIL: $*"
    cat "$tmp/scope.log"
    exit 1
}

# Clicks the middle of the template item at x y w h inside the window.
click_in() { # window x y w h
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2 + $4 / 2)) $((Y + $3 + $5 / 2)) click 1
    sleep 0.3
}

# Starts scope on a remote device at a port where nobody answers and presses "Edit device...";
# the device dialog's window id in $device.
edit_from_connection_dialog() {
    printf '[Oscilloscope]\nNumber=1\nUse=1\n[Device_1]\nName=Hub\nCode=0\nEPP=378\n' \
        >"$K740_HOME/ZUL.INI"
    printf 'Remote=ON\nServer=127.0.0.1\nPort=9\n' >>"$K740_HOME/ZUL.INI"
    "$bin/scope" >>"$tmp/scope.log" 2>&1 &
    scope=$!
    connect=$(window_named "Connecting to the remote instrument" 20) || fail "no connection dialog"
    click_in "$connect" 16 110 140 26
    device=$(window_named Device 10) || fail "Edit device opened no device dialog"
    sleep 1
    kill -0 "$scope" 2>/dev/null || fail "scope ended at Edit device"
}

end_scope() {
    kill -TERM "$scope"
    wait_gone "$scope" || fail "scope still runs after SIGTERM"
    wait "$scope"
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    # An edited port: the connection goes there.
    "$bin/signalhub" --port 0 </dev/null >"$tmp/hub.out" 2>"$tmp/hub.err" &
    hub=$!
    for _ in $(seq 50); do
        grep -q listening "$tmp/hub.out" && break
        sleep 0.1
    done
    port=$(sed -n 's/listening on .*:\([0-9]*\)$/\1/p' "$tmp/hub.out")
    edit_from_connection_dialog
    click_in "$device" 130 220 80 22
    xdotool key ctrl+a
    xdotool type "$port"
    click_in "$device" 120 254 90 26
    wait_for_traces 30 "$tmp/remote.png" $display_area ||
        fail "no traces from the server at the edited port (green ${green:-0})"
    grep -q "client connected" "$tmp/hub.err" || fail "signalhub saw no client"
    end_scope
    [ "$(key_of "$K740_HOME/ZUL.INI" Device_1 Port)" = "$port" ] ||
        fail "ZUL.INI keeps port $(key_of "$K740_HOME/ZUL.INI" Device_1 Port), not $port"
    [ "$(key_of "$K740_HOME/ZUL.INI" Device_1 Remote)" = ON ] || fail "the device is no longer remote"
    kill "$hub"
    wait "$hub" 2>/dev/null

    # Remote unticked: start-up goes on with the local instrument.
    edit_from_connection_dialog
    click_in "$device" 16 166 294 20
    click_in "$device" 120 254 90 26
    wait_for_main_window "$tmp/local.png" 40
    [ -n "$offset" ] || fail "no local traces after the device was made local"
    end_scope
    [ "$(key_of "$K740_HOME/ZUL.INI" Device_1 Remote)" = OFF ] ||
        fail "ZUL.INI still has the device remote"
    echo "Edit device kept scope running; the edited port and the local device were used and kept"
    exit 0
fi

require_tools xvfb-run convert import xdotool
make_test_dirs connect-edit-xvfb
# The B-sweep at step 1 shows one sample per column (without it the whole memory is shown).
printf '[Vertical]\nRange_A=6\nRange_B=5\n[TimeBase]\nTimeBase=7\n[Sweep]\nB_Sweep=On\n' \
    >"$K740_HOME/SCOPE.INI"
printf 'Sweep_Step=1\n[Cursor]\nChannel_A=On\nChannel_B=On\n[Help]\nTipix_Help=Off\n' \
    >>"$K740_HOME/SCOPE.INI"
printf 'A sine frequency=100000 amplitude=2\nB dc offset=0\n' >"$tmp/signals.txt"
start_port_service --signals "$tmp/signals.txt"

if timeout 150 xvfb-run -a -s "-screen 0 800x600x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL: Edit device in the connection dialog (screenshots and logs kept in $tmp)"
exit 1
