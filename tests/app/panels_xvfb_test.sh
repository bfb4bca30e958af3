#!/usr/bin/env bash
# scope's front panel under Xvfb with the virtual port service: a click on range plus of channel
# A halves the drawn amplitude of a known sine, and File > Exit leaves in SCOPE.INI every key of
# the vertical panel, the channel switches and the help bubbles with the value each control shows.
# Usage: panels_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or xdotool.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"

# More client coordinates of the template.
range_plus_a=(593 98)
probe_b=(625 50)
acdc_a=(593 74)
shield_b=(625 259)
channel_b=(51 132)
line_mode=(19 180)
sliders=(581 594 609 621)

click() { # x y offset
    xdotool mousemove "$1" $(($2 + $3)) click 1
    sleep 0.5
}

# The value a position slider shows: its thumb's centre row in the channel colour.
slider_value() { # file x offset colour
    pixels "$1" "$4" $(($2 + 1)) $((140 + $3)) 1 80 |
        awk '{ sum += $2; n++ } END { if (n) { y = sum / n; printf "%d\n", (80 - y) * 255 / 80 } }'
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    export QT_QPA_PLATFORM=xcb
    "$bin/scope" >"$tmp/scope.log" 2>&1 &
    pid=$!
    wait_for_main_window "$tmp/before.png" 150
    [ -n "$offset" ] || { echo "FAIL: no main window"; kill $pid; exit 1; }
    before=$(green_extent "$tmp/before.png" $offset)
    click "${range_plus_a[@]}" $offset
    sleep 1.5
    import -window root "$tmp/after.png"
    after=$(green_extent "$tmp/after.png" $offset)
    echo "sine of channel A: $before rows at 20 mV/div, $after rows after range plus"
    status=0
    # 20 mV/div to 50 mV/div: the sine's height shrinks to two fifths.
    if [ "$after" -lt $((before * 30 / 100)) ] || [ "$after" -gt $((before * 50 / 100)) ]; then
        echo "FAIL: the drawn amplitude did not follow the range"
        status=1
    fi
    for control in probe_b acdc_a shield_b channel_b line_mode; do
        eval "click \${$control[@]} $offset"
    done
    sleep 1
    import -window root "$tmp/exit.png"
    for i in 0 1 2 3; do
        colour='#00FF00'
        [ $i -ge 2 ] && colour='#FFFF00'
        slider_value "$tmp/exit.png" ${sliders[$i]} $offset $colour >"$tmp/slider$i"
    done
    xdotool key alt+f
    sleep 0.5
    xdotool key x
    sleep 1
    xdotool key Return
    if ! wait_gone $pid; then
        echo "FAIL: File > Exit did not end scope"
        kill $pid
        status=1
    fi
    wait $pid 2>/dev/null
    exit $status
fi

require_tools xvfb-run convert import xdotool
make_test_dirs panels-xvfb
cat >"$K740_HOME/SCOPE.INI" <<'INI'
[Vertical]
Switch_1_10_A=1:1
Switch_1_10_B=1:1
ACDC_A=On
ACDC_B=Off
Range_A=1
Range_B=3
Shield_A=On
Shield_B=Off
AutoVertical=Off
Vertical_A_1=127
Vertical_A_2=127
Vertical_B_1=100
Vertical_B_2=150
[TimeBase]
TimeBase=14
[Cursor]
Channel_A=On
Channel_B=On
Channel_C=Off
Channel_D=Off
[Mode]
Line_Mode=On
Bn_Mode=Off
[Help]
Tipix_Help=On
INI
printf 'A sine frequency=100000 amplitude=0.06\nB dc offset=0\n' >"$tmp/signals.txt"

start_port_service --signals "$tmp/signals.txt"

fail() {
    echo "FAIL: $1 (screenshots and logs kept in $tmp)"
    cat "$tmp/scope.log"
    exit 1
}
timeout 100 xvfb-run -a -s "-screen 0 700x520x24" "$0" "$bin" --inside-xvfb "$tmp" ||
    fail "the panel did not work"

# Every key with the value the control shows after the clicks.
key() { # section key
    awk -v s="[$1]" -v k="$2" -F= 'tolower($0) == tolower(s) { in_s = 1; next }
        /^\[/ { in_s = 0 } in_s && tolower($1) == tolower(k) { print $2 }' "$K740_HOME/SCOPE.INI"
}
expect() { # section key value
    [ "$(key "$1" "$2")" = "$3" ] || fail "$1/$2 is '$(key "$1" "$2")', expected '$3'"
}
expect Vertical Switch_1_10_A 1:1
expect Vertical Switch_1_10_B 1:10
expect Vertical ACDC_A Off
expect Vertical ACDC_B Off
expect Vertical Range_A 2
expect Vertical Range_B 3
expect Vertical Shield_A On
expect Vertical Shield_B On
expect Vertical AutoVertical Off
expect Cursor Channel_A On
expect Cursor Channel_B Off
expect Cursor Channel_C Off
expect Cursor Channel_D Off
expect Mode Line_Mode Off
expect Mode Bn_Mode Off
expect Help Tipix_Help On
# The sliders as drawn before the exit (fine A, coarse A, fine B, coarse B), within the thumb's
# drawing accuracy.
slots=(Vertical_A_2 Vertical_A_1 Vertical_B_2 Vertical_B_1)
for i in 0 1 2 3; do
    stored=$(key Vertical ${slots[$i]})
    shown=$(cat "$tmp/slider$i")
    [ -n "$stored" ] && [ -n "$shown" ] && [ $((stored - shown)) -le 4 ] &&
        [ $((shown - stored)) -le 4 ] || fail "${slots[$i]} is '$stored', the slider shows '$shown'"
done
echo "every key holds what its control shows"
rm -rf "$tmp"
exit 0
