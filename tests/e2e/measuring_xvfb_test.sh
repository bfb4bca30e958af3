#!/usr/bin/env bash
# The measuring controls end to end: the virtual port service with an 800 Hz sine of 2 V
# peak-to-peak on channel A, and the measuring test program on a virtual X server.
# Usage: measuring_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"
require_tools xvfb-run
make_test_dirs measuring-xvfb
# 1 V/div, 500 us/div: 32 counts a volt, ten microseconds a column, 125 columns a period.
printf '[Vertical]\nRange_A=6\nRange_B=6\n[TimeBase]\nTimeBase=6\n[Cursor]\nChannel_A=On\nChannel_B=Off\nCursor_H=On\nCursor_V=On\n[Sweep]\nB_Sweep=On\nSweep_Step=1\n' \
    >"$K740_HOME/SCOPE.INI"
printf 'A sine frequency=800 amplitude=1\nB dc\n' >"$tmp/signals.txt"

start_port_service --signals "$tmp/signals.txt"

# On the virtual X server whatever platform the environment names (CI often sets offscreen); the
# screen has room for the spectrum window beside the main window.
if QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$bin/measuring_xvfb_test" 800 2.0 >"$tmp/test.log" 2>&1; then
    cat "$tmp/test.log"
    rm -rf "$tmp"
    exit 0
fi
cat "$tmp/test.log"
echo "FAIL (logs kept in $tmp)"
exit 1
