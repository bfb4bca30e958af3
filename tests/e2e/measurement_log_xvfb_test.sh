#!/usr/bin/env bash
# The measurements window end to end: the virtual port service with a 1 kHz sine of 0.4 V
# peak-to-peak on channel A; the whole program on a virtual X server opens Options >
# Measurements..., shows 1 kHz and the sine's peak-to-peak value, and logs for a minute: one line
# per record, times increasing, every line's values right.
# Usage: measurement_log_xvfb_test.sh BIN_DIR [SECONDS] [SCREENSHOT]. Exit 77 (skipped) without
# Xvfb. A screenshot of the screen with the window is kept where SCREENSHOT says.
set -u
bin=$1
seconds=${2:-60}
screenshot=${3:-}
here=$(dirname "$0")
. "$here/../support/xvfb.sh"

if [ "${4:-}" = --inside-xvfb ]; then
    tmp=$5
    # On the virtual X server whatever platform the environment names (CI often sets offscreen).
    QT_QPA_PLATFORM=xcb "$bin/scope_measurement_logger" "$tmp/log.csv" "$seconds" \
        >"$tmp/logger.out" 2>"$tmp/logger.err" &
    pid=$!
    if [ -n "$screenshot" ]; then
        for _ in $(seq 40); do
            sleep 0.5
            [ "$(grep -c '^cells' "$tmp/logger.out")" -ge 10 ] && break
        done
        import -window root "$screenshot"
    fi
    wait $pid
    exit $?
fi

require_tools xvfb-run import
make_test_dirs measurement-log-xvfb
# 100 mV/div, 500 us/div: 3.125 mV a level, 10 us a sample, 100 samples a period.
printf '[Vertical]\nRange_A=3\nRange_B=3\n[TimeBase]\nTimeBase=6\n[Cursor]\nChannel_A=On\nChannel_B=Off\n[Sweep]\nB_Sweep=On\nSweep_Step=1\n[Measurements]\nShown=Vpp,Freq\n' \
    >"$K740_HOME/SCOPE.INI"
printf 'A sine frequency=1000 amplitude=0.2\nB dc\n' >"$tmp/signals.txt"
start_port_service --signals "$tmp/signals.txt"

if ! timeout $((seconds + 90)) xvfb-run -a -s "-screen 0 1024x768x24" \
    "$0" "$bin" "$seconds" "$screenshot" --inside-xvfb "$tmp"; then
    echo "FAIL: the logger did not finish (logs kept in $tmp)"
    cat "$tmp/logger.out" "$tmp/logger.err"
    exit 1
fi
if python3 "$here/check_measurement_log.py" "$tmp/log.csv" "$tmp/logger.out" 1000 0.4; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL (logs kept in $tmp)"
exit 1
