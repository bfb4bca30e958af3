#!/usr/bin/env bash
# scope under Xvfb with the virtual port service running: it comes up without a message box in
# its way and draws channels A (green) and B (yellow) on the display.
# Usage: scope_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb or ImageMagick.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"

# Inside the display, which lies at (72, 40) of the main window below the menu bar.
inner_display_area=480x220+82+66

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    # On the virtual X server whatever platform the environment names (CI often sets offscreen).
    QT_QPA_PLATFORM=xcb "$bin/scope" >"$tmp/scope.log" 2>&1 &
    pid=$!
    wait_for_traces 20 "$tmp/screen.png" $inner_display_area
    status=$?
    echo "green pixels: ${green:-0}, yellow pixels: ${yellow:-0}"
    kill $pid
    wait $pid 2>/dev/null
    exit $status
fi

require_tools xvfb-run convert import
make_test_dirs scope-xvfb
printf '[Vertical]\nRange_A=6\nRange_B=5\n[TimeBase]\nTimeBase=7\n[Cursor]\nChannel_A=On\nChannel_B=On\n' >"$K740_HOME/SCOPE.INI"

start_port_service

if timeout 90 xvfb-run -a -s "-screen 0 644x470x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL: channels A and B are not drawn (screenshot and logs kept in $tmp)"
cat "$tmp/scope.log"
exit 1
