#!/usr/bin/env bash
# scope under Xvfb with its control port: a script's range change shows on the panel as a click
# does (the drawn sine of channel A shrinks to two fifths from 20 to 50 mV/div, and the channel
# label reads the new range), and the query answers the range in force.
# Usage: scope_control_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb or ImageMagick.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"

# The channel label of A (range, coupling, probe) in client coordinates.
label_a=(74 14 180 16)

# One line to the control port on 127.0.0.1, and its reply when it is a query.
scpi() { # port line
    /usr/bin/python3 - "$1" "$2" <<'PY'
import socket, sys
with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10) as s:
    s.sendall(sys.argv[2].encode() + b"\n")
    if "?" in sys.argv[2]:
        reply = b""
        while not reply.endswith(b"\n"):
            chunk = s.recv(4096)
            if not chunk:
                break
            reply += chunk
        print(reply.decode().strip())
PY
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    port=$4
    export QT_QPA_PLATFORM=xcb
    "$bin/scope" --control-port "$port" >"$tmp/scope.log" 2>&1 &
    pid=$!
    wait_for_main_window "$tmp/before.png" 150
    [ -n "$offset" ] || { echo "FAIL: no main window"; kill $pid; exit 1; }
    before=$(green_extent "$tmp/before.png" $offset)
    convert "$tmp/before.png" -crop "${label_a[2]}x${label_a[3]}+${label_a[0]}+$((label_a[1] + offset))" \
        "$tmp/label-before.png"
    scpi "$port" ":CHAN1:SCAL 0.05"
    sleep 1.5
    import -window root "$tmp/after.png"
    after=$(green_extent "$tmp/after.png" $offset)
    convert "$tmp/after.png" -crop "${label_a[2]}x${label_a[3]}+${label_a[0]}+$((label_a[1] + offset))" \
        "$tmp/label-after.png"
    shown=$(scpi "$port" ":CHAN1:SCAL?")
    echo "sine of channel A: $before rows at 20 mV/div, $after rows after :CHAN1:SCAL 0.05;" \
        "the query answers $shown"
    status=0
    if [ "$after" -lt $((before * 30 / 100)) ] || [ "$after" -gt $((before * 50 / 100)) ]; then
        echo "FAIL: the drawn amplitude did not follow the script's range"
        status=1
    fi
    if [ "$(compare -metric AE "$tmp/label-before.png" "$tmp/label-after.png" null: 2>&1)" = 0 ]; then
        echo "FAIL: the channel label did not change"
        status=1
    fi
    [ "$shown" = 0.05 ] || { echo "FAIL: the query answers '$shown'"; status=1; }
    kill $pid
    wait $pid 2>/dev/null
    exit $status
fi

require_tools xvfb-run convert import compare
make_test_dirs scope-control-xvfb
cat >"$K740_HOME/SCOPE.INI" <<'INI'
[Vertical]
Switch_1_10_A=1:1
ACDC_A=On
Range_A=1
[TimeBase]
TimeBase=14
[Cursor]
Channel_A=On
Channel_B=Off
[Mode]
Line_Mode=On
INI
printf 'A sine frequency=100000 amplitude=0.06\nB dc offset=0\n' >"$tmp/signals.txt"
start_port_service --signals "$tmp/signals.txt"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

if timeout 100 xvfb-run -a -s "-screen 0 700x520x24" "$0" "$bin" --inside-xvfb "$tmp" "$port"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL (screenshots and logs kept in $tmp)"
cat "$tmp/scope.log"
exit 1
