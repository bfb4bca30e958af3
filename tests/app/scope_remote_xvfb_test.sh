#!/usr/bin/env bash
# scope with a remote device in use, under Xvfb, against signalhub on loopback: it connects and
# draws the server's traces, a chat line goes each way, and killing the server ends scope in order
# with its message. A server port where nobody answers ends start-up after thirty seconds.
# Usage: scope_remote_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or xdotool.
set -u
bin=$1
export QT_QPA_PLATFORM=xcb
. "$(dirname "$0")/../support/xvfb.sh"

# The rectangle "x y w h" of the template item named $1 in the main window's template.
ui_rect() {
    awk -v name="name=\"$1\"" '
        index($0, name) { found = 1 }
        found && /<x>/ { gsub(/[^0-9]/, ""); x = $0 }
        found && /<y>/ { gsub(/[^0-9]/, ""); y = $0 }
        found && /<width>/ { gsub(/[^0-9]/, ""); w = $0 }
        found && /<height>/ { gsub(/[^0-9]/, ""); print x, y, w, $0 + 0; exit }
    ' "$template"
}

# Clicks the middle of control $2 inside panel area $1. The template's origin on the screen is
# found from channel A's colour bar, drawn green at its template place below the menu bar.
click_control() {
    local area item bar top
    read -r ax ay _ _ <<<"$(ui_rect "$1")"
    read -r ix iy iw ih <<<"$(ui_rect "$2")"
    read -r bx by bw _ <<<"$(ui_rect id5110)"
    top=$(convert "$3" -crop "1x80+$((bx + bw / 2))+0" txt:- | grep -m1 -i '#00FF00' |
        sed 's/^0,\([0-9]*\):.*/\1/')
    xdotool mousemove $((ax + ix + iw / 2)) $((top - by + ay + iy + ih / 2)) click 1
}

# The rows of the display that hold channel A's green trace: "lowest highest".
green_rows() {
    convert "$1" -crop "$display_area" txt:- | awk -F'[,:]' 'tolower($0) ~ /#00ff00/ {
        if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2 } END { print min, max }'
}

# Waits up to $2 seconds for a window whose name contains $1; prints its id.
wait_window() {
    for _ in $(seq $(($2 * 4))); do
        local id
        id=$(xdotool search --name "$1" 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.25
    done
    return 1
}

fail() {
    echo "FAIL: $*"
    cat "$tmp/scope.log"
    exit 1
}

registry() {
    printf '[Oscilloscope]\nNumber=1\nUse=1\n[Device_1]\nName=Hub\nCode=0\nEPP=378\nRemote=on\n'
    printf 'Server=127.0.0.1\nPort=%s\n' "$1"
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    template=$4
    # Part one: a server that answers.
    exec 3<>"$tmp/hub.in"
    "$bin/signalhub" --port 0 <"$tmp/hub.in.fifo" >"$tmp/hub.out" 2>"$tmp/hub.err" &
    hub=$!
    for _ in $(seq 50); do
        grep -q listening "$tmp/hub.out" && break
        sleep 0.1
    done
    port=$(sed -n 's/listening on .*:\([0-9]*\)$/\1/p' "$tmp/hub.out")
    registry "$port" >"$K740_HOME/ZUL.INI"
    "$bin/scope" >"$tmp/scope.log" 2>&1 &
    scope=$!
    wait_for_traces 30 "$tmp/screen.png" $display_area || fail "the server's traces are not drawn (green ${green:-0}, yellow ${yellow:-0})"

    # Range plus of channel A (more volts per division): the server's instrument takes the new
    # range and the trace shrinks.
    read -r low high <<<"$(green_rows "$tmp/screen.png")"
    click_control area_vertical id5096 "$tmp/screen.png"
    sleep 3
    import -window root "$tmp/range.png"
    read -r low2 high2 <<<"$(green_rows "$tmp/range.png")"
    [ $((high2 - low2 + 10)) -lt $((high - low)) ] ||
        fail "range plus did not shrink A's trace (rows $low..$high, then $low2..$high2)"

    echo "hello from the server" >&3
    chat=$(wait_window "Chat with 127.0.0.1" 10) || fail "no chat window opened for the server's line"
    xdotool windowfocus --sync "$chat" 2>/dev/null
    sleep 0.5
    xdotool type --delay 20 "hello from scope"
    xdotool key Return
    for _ in $(seq 40); do
        grep -q "hello from scope" "$tmp/hub.out" && break
        sleep 0.25
    done
    grep -q "hello from scope" "$tmp/hub.out" || fail "the chat line did not reach the server"

    kill "$hub"
    wait "$hub" 2>/dev/null
    lost=$(wait_window "Error - Disconnected" 15) || fail "no message after the server was lost"
    xdotool windowfocus --sync "$lost" 2>/dev/null
    xdotool key Return
    wait_gone "$scope" || fail "scope still runs after the server was lost"
    wait "$scope"
    [ $? = 1 ] || fail "scope did not end with status 1 after the server was lost"

    # Part two: nobody answers on the port.
    registry 9 >"$K740_HOME/ZUL.INI"
    start=$(date +%s)
    "$bin/scope" >"$tmp/scope.log" 2>&1 &
    scope=$!
    gave_up=$(wait_window "Error: Connect" 45) || fail "no message when the server never answered"
    waited=$(($(date +%s) - start))
    [ "$waited" -ge 28 ] || fail "gave up after $waited s, before thirty seconds"
    xdotool windowfocus --sync "$gave_up" 2>/dev/null
    xdotool key Return
    wait "$scope"
    [ $? = 1 ] || fail "scope did not end with status 1 when the server never answered"
    echo "connected, chatted both ways, ended on loss; gave up after $waited s"
    exit 0
fi

require_tools xvfb-run convert import xdotool
make_test_dirs scope-remote
# The B-sweep at step 1 shows one sample per column (without it the whole memory is shown).
printf '[Vertical]\nRange_A=6\nRange_B=5\n[TimeBase]\nTimeBase=7\n[Cursor]\nChannel_A=On\nChannel_B=On\n[Sweep]\nB_Sweep=On\nSweep_Step=1\n' >"$K740_HOME/SCOPE.INI"
mkfifo "$tmp/hub.in.fifo"
ln -s hub.in.fifo "$tmp/hub.in"

# The local port service only keeps the start-up free of the driver message; the traces come from
# the server.
start_port_service

if timeout 150 xvfb-run -a -s "-screen 0 800x600x24" "$0" "$bin" --inside-xvfb "$tmp" \
    "$(dirname "$0")/../../companions/k740res/dialogs/3000.ui"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL: remote operation (screenshot and logs kept in $tmp)"
exit 1
