#!/usr/bin/env bash
# How scope ends, under Xvfb with the virtual port service: SIGTERM and SIGHUP close it as
# File > Exit does, without the question, with status 0 and the settings written (a range changed
# on the panel is in SCOPE.INI and comes back at the next start, the device registry in ZUL.INI);
# File > Exit ends it while windows of their own (chat, instrument test) are open.
# Usage: scope_ending_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or xdotool.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"

range_plus_a=(593 98)

fail() {
    echo "FAIL: $*"
    cat "$tmp/scope.log"
    exit 1
}

caption="Digital Storage Oscilloscope"

start_scope() { # screenshot
    "$bin/scope" >>"$tmp/scope.log" 2>&1 &
    pid=$!
    wait_for_main_window "$1" 40
    [ -n "$offset" ] || fail "no main window"
}

# Sends the signal and waits for scope to end; its exit status in $status.
end_with() { # signal
    kill -"$1" "$pid"
    wait_gone "$pid" || fail "scope still runs ten seconds after SIG$1"
    wait "$pid"
    status=$?
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    export QT_QPA_PLATFORM=xcb
    start_scope "$tmp/first.png"
    xdotool mousemove "${range_plus_a[0]}" $((range_plus_a[1] + offset)) click 1
    sleep 1
    rm -f "$K740_HOME/ZUL.INI"
    end_with TERM
    [ "$status" = 0 ] || fail "SIGTERM ended scope with status $status"
    range=$(key_of "$K740_HOME/SCOPE.INI" Vertical Range_A)
    [ "$range" = 7 ] || fail "after SIGTERM Range_A is '$range', not the 7 set on the panel"
    [ -n "$(key_of "$K740_HOME/SCOPE.INI" Window Right)" ] || fail "the frame's place is not written"
    [ -f "$K740_HOME/ZUL.INI" ] || fail "ZUL.INI is not written"

    # The next start takes the range; SIGHUP ends that run in the same way.
    start_scope "$tmp/second.png"
    sed -i 's/^Range_A=.*/Range_A=0/' "$K740_HOME/SCOPE.INI"
    end_with HUP
    [ "$status" = 0 ] || fail "SIGHUP ended scope with status $status"
    range=$(key_of "$K740_HOME/SCOPE.INI" Vertical Range_A)
    [ "$range" = 7 ] || fail "after a restart and SIGHUP Range_A is '$range', not 7"

    # File > Exit with the chat window and the instrument test open (windows of their own): the
    # program ends with its main window.
    start_scope "$tmp/third.png"
    # Chat is the last item of the Options menu; t opens Device > Test instrument.
    for item in "alt+o|Up Return|Chat" "alt+d|t|Instrument test"; do
        IFS='|' read -r menu keys name <<<"$item"
        xdotool windowfocus --sync "$(window_named "$caption")" 2>/dev/null
        xdotool key "$menu"
        sleep 0.5
        # shellcheck disable=SC2086 # the keys are separate words
        xdotool key $keys
        window_named "$name" >/dev/null || fail "$name did not open"
    done
    xdotool windowfocus --sync "$(window_named "$caption")" 2>/dev/null
    xdotool key alt+f
    sleep 0.5
    xdotool key x
    sleep 1
    xdotool key Return
    wait_gone "$pid" || fail "scope still runs after File > Exit with the chat and test windows open"
    wait "$pid"
    status=$?
    [ "$status" = 0 ] || fail "File > Exit ended scope with status $status"
    echo "SIGTERM and SIGHUP closed scope with status 0 and its settings written; File > Exit"
    echo "ended it with the chat and instrument test windows open"
    exit 0
fi

require_tools xvfb-run convert import xdotool
make_test_dirs scope-ending-xvfb
printf '[Vertical]\nRange_A=6\nACDC_A=On\n[TimeBase]\nTimeBase=14\n[Cursor]\nChannel_A=On\n' \
    >"$K740_HOME/SCOPE.INI"
printf '[Help]\nTipix_Help=Off\n' >>"$K740_HOME/SCOPE.INI"
printf '[Oscilloscope]\nNumber=1\nUse=1\n[Device_1]\nName=Bench\nCode=0\nEPP=378\n' \
    >"$K740_HOME/ZUL.INI"
printf 'A sine frequency=100000 amplitude=2\nB dc offset=0\n' >"$tmp/signals.txt"
start_port_service --signals "$tmp/signals.txt"

if timeout 120 xvfb-run -a -s "-screen 0 700x520x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL: ending scope by signal (screenshots and logs kept in $tmp)"
exit 1
