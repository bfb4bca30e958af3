#!/usr/bin/env bash
# Waveform files, picture export and a roll recording end to end: the virtual port service with
# DC levels on both channels, and the test program on a virtual X server.
# Usage: keeping_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"
require_tools xvfb-run
make_test_dirs keeping-xvfb
mkdir -p "$tmp/shots"
# 1 V/div on both channels, channel B off for the waveform file, 5 ms/div.
printf '[Vertical]\nRange_A=6\nRange_B=6\nACDC_A=On\nACDC_B=On\n[TimeBase]\nTimeBase=9\n[Cursor]\nChannel_A=On\nChannel_B=Off\n' \
    >"$K740_HOME/SCOPE.INI"
printf 'A dc offset=1\nB dc offset=-1\n' >"$tmp/signals.txt"

start_port_service --signals "$tmp/signals.txt"

# On the virtual X server whatever platform the environment names (CI often sets offscreen).
if QT_QPA_PLATFORM=xcb timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$bin/keeping_xvfb_test" "$tmp/shots" >"$tmp/test.log" 2>&1; then
    cat "$tmp/test.log"
    [ -n "${K740_KEEP_SHOTS:-}" ] && cp "$tmp"/shots/*.png "$K740_KEEP_SHOTS"/
    rm -rf "$tmp"
    exit 0
fi
cat "$tmp/test.log"
echo "FAIL (logs kept in $tmp)"
exit 1
