#!/usr/bin/env bash
# Two scope instances on one virtual port service with instruments at device addresses 0 and 5,
# each on a virtual X server of its own: each draws its own instrument's traces, and the port sees
# no protocol error while both run.
# Usage: scope_two_instances_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or
# xdotool.
set -u
bin=$1
export QT_QPA_PLATFORM=xcb
. "$(dirname "$0")/../support/xvfb.sh"

registry() {
    printf '[Oscilloscope]\nNumber=2\nUse=%s\n' "$1"
    printf '[Device_1]\nName=First\nCode=0\nEPP=378\n[Device_2]\nName=Second\nCode=5\nEPP=378\n'
}

settings() {
    printf '[Vertical]\nRange_A=6\nRange_B=5\n[TimeBase]\nTimeBase=7\n'
    printf '[Cursor]\nChannel_A=On\nChannel_B=On\n'
}

# Inside one virtual X server: scope on its own settings directory ($3) until it draws channel A,
# then it keeps running for $4 seconds.
if [ "${2:-}" = --inside-xvfb ]; then
    export K740_HOME=$3
    "$bin/scope" >"$K740_HOME/scope.log" 2>&1 &
    scope=$!
    for _ in $(seq 30); do
        sleep 1
        import -window root "$K740_HOME/screen.png" 2>/dev/null || continue
        trace_pixels "$K740_HOME/screen.png" $display_area
        [ "$green" -ge 200 ] && break
    done
    echo "green $green" >"$K740_HOME/result"
    sleep "$4"
    kill $scope
    wait $scope 2>/dev/null
    exit 0
fi

require_tools xvfb-run convert import
make_test_dirs scope-two
mkdir -p -m 700 "$tmp/one" "$tmp/two"
registry 1 >"$tmp/one/ZUL.INI"
registry 2 >"$tmp/two/ZUL.INI"
settings >"$tmp/one/SCOPE.INI"
settings >"$tmp/two/SCOPE.INI"

start_port_service --devices 0,5

timeout 90 xvfb-run -a -s "-screen 0 644x470x24" "$0" "$bin" --inside-xvfb "$tmp/one" 20 &
first=$!
sleep 4
timeout 90 xvfb-run -a -n 150 -s "-screen 0 644x470x24" "$0" "$bin" --inside-xvfb "$tmp/two" 8 &
second=$!
wait $second
"$bin/zulepbd" --status >"$tmp/status"
wait $first

status=0
for instance in one two; do
    if ! grep -qE 'green ([2-9][0-9][0-9]|[0-9]{4,})' "$tmp/$instance/result" 2>/dev/null; then
        echo "FAIL: instance $instance did not draw its instrument ($(cat "$tmp/$instance/result" 2>/dev/null))"
        status=1
    fi
done
for address in 0 5; do
    if ! grep -q "device $address: FPGA configured for hardware mode [0-9]*, 0 protocol errors" "$tmp/status"; then
        echo "FAIL: device $address not configured or protocol errors on the port:"
        cat "$tmp/status"
        status=1
    fi
done
[ $status = 0 ] && rm -rf "$tmp" && exit 0
echo "(screenshots and logs kept in $tmp)"
exit 1
