#!/usr/bin/env bash
# scope's Device menu under Xvfb with the virtual port service: confirming Device > Change device
# without an edit reconnects the instrument and keeps drawing channel A's sine at the range the
# panel shows (the fresh connection must get the panel's settings again).
# Usage: device_menu_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or xdotool.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    export QT_QPA_PLATFORM=xcb
    "$bin/scope" >"$tmp/scope.log" 2>&1 &
    pid=$!
    trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
    wait_for_main_window "$tmp/before.png" 100
    [ -n "$offset" ] || { echo "FAIL: no main window"; exit 1; }
    before=$(green_extent "$tmp/before.png" $offset)

    # Device > Change device..., then OK (the default button) without an edit.
    xdotool mousemove 65 $((offset / 2)) click 1
    sleep 0.5
    xdotool key c
    dialog=$(window_named Device) || { echo "FAIL: Change device opened no dialog"; exit 1; }
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key Return
    sleep 2.5
    import -window root "$tmp/after.png"
    after=$(green_extent "$tmp/after.png" $offset)
    echo "sine of channel A: $before rows before Change device, $after rows after it"
    if [ "$after" -lt $((before * 80 / 100)) ] || [ "$after" -gt $((before * 120 / 100)) ]; then
        echo "FAIL: after Change device the sine is not drawn as before"
        exit 1
    fi
    exit 0
fi

require_tools xvfb-run convert import xdotool
make_test_dirs device-menu-xvfb
printf '[Oscilloscope]\nNumber=1\nUse=1\n[Device_1]\nName=Bench\nCode=0\nEPP=378\n' \
    >"$K740_HOME/ZUL.INI"
# 20 mV/div: the 60 mV sine spans six divisions, 192 rows.
cat >"$K740_HOME/SCOPE.INI" <<'INI'
[Vertical]
ACDC_A=On
Range_A=1
Vertical_A_1=127
Vertical_A_2=127
[TimeBase]
TimeBase=14
[Cursor]
Channel_A=On
[Mode]
Line_Mode=On
[Help]
Tipix_Help=Off
INI
printf 'A sine frequency=100000 amplitude=0.06\nB dc offset=0\n' >"$tmp/signals.txt"

start_port_service --signals "$tmp/signals.txt"

if timeout 100 xvfb-run -a -s "-screen 0 700x520x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL: the Device menu did not work (screenshots and logs kept in $tmp)"
cat "$tmp/scope.log"
exit 1
