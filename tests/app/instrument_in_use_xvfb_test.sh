#!/usr/bin/env bash
# Two programs on one instrument of the virtual port service, under Xvfb: with scope drawing the
# local instrument, `signalhub --virtual` is refused with its reason and scope keeps drawing;
# with signalhub holding it, a starting scope tells the user that another program uses it.
# Usage: instrument_in_use_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or
# xdotool.
set -u
bin=$1
export QT_QPA_PLATFORM=xcb
. "$(dirname "$0")/../support/xvfb.sh"

fail() {
    echo "FAIL: $*"
    cat "$tmp/scope.log" "$tmp/hub.err" 2>/dev/null
    exit 1
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    "$bin/scope" >"$tmp/scope.log" 2>&1 &
    scope=$!
    wait_for_main_window "$tmp/before.png" 100
    [ -n "$offset" ] || fail "scope drew no sine"
    timeout 20 "$bin/signalhub" --port 0 --virtual </dev/null >"$tmp/hub.out" 2>"$tmp/hub.err"
    status=$?
    [ "$status" = 1 ] || fail "signalhub --virtual ended with status $status on an instrument in use"
    grep -q "another program is using the instrument" "$tmp/hub.err" ||
        fail "signalhub did not say why it ended"
    sleep 2
    import -window root "$tmp/after.png"
    rows=$(green_extent "$tmp/after.png" "$offset")
    [ "$rows" -ge 100 ] || fail "scope's sine is gone after signalhub tried ($rows rows)"
    kill -TERM "$scope"
    wait_gone "$scope" || fail "scope still runs after SIGTERM"

    # The other way round: signalhub has the instrument, scope starts.
    "$bin/signalhub" --port 0 --virtual </dev/null >"$tmp/hub.out" 2>"$tmp/hub.err" &
    hub=$!
    for _ in $(seq 50); do
        grep -q listening "$tmp/hub.out" && break
        sleep 0.1
    done
    grep -q listening "$tmp/hub.out" || fail "signalhub --virtual did not start"
    "$bin/scope" >>"$tmp/scope.log" 2>&1 &
    scope=$!
    for _ in $(seq 80); do
        message=$(xdotool search --onlyvisible --name "^Instrument error\$" 2>/dev/null | head -1)
        [ -n "$message" ] && break
        sleep 0.25
    done
    [ -n "$message" ] || fail "scope said nothing about the instrument in use"
    import -window root "$tmp/message.png"
    kill "$scope" "$hub"
    wait "$scope" "$hub" 2>/dev/null
    echo "the second program was refused, scope kept drawing; scope told the user"
    exit 0
fi

require_tools xvfb-run convert import xdotool
make_test_dirs instrument-in-use-xvfb
cat >"$K740_HOME/SCOPE.INI" <<'INI'
[Vertical]
ACDC_A=On
Range_A=1
[TimeBase]
TimeBase=14
[Cursor]
Channel_A=On
[Help]
Tipix_Help=Off
INI
printf '[Oscilloscope]\nNumber=1\nUse=1\n[Device_1]\nName=Bench\nCode=0\nEPP=378\n' \
    >"$K740_HOME/ZUL.INI"
printf 'A sine frequency=100000 amplitude=0.06\nB dc offset=0\n' >"$tmp/signals.txt"
start_port_service --signals "$tmp/signals.txt"

if timeout 120 xvfb-run -a -s "-screen 0 700x520x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL: two programs on one instrument (screenshots and logs kept in $tmp)"
exit 1
