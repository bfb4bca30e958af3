#!/usr/bin/env bash
# scope under Xvfb with the virtual port service running: it comes up without a message box in
# its way and draws channels A (green) and B (yellow) on the display.
# Usage: scope_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb or ImageMagick.
set -u
bin=$1

# Green and yellow pixels inside the display, which lies at (72, 40) of the main window below
# the menu bar.
trace_pixels() {
    local colours
    colours=$(convert "$1" -crop 480x220+82+66 -format %c histogram:info:- 2>/dev/null)
    green=$(echo "$colours" | grep -i '#00FF00' | awk '{sum += $1} END {print sum + 0}')
    yellow=$(echo "$colours" | grep -i '#FFFF00' | awk '{sum += $1} END {print sum + 0}')
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    # On the virtual X server whatever platform the environment names (CI often sets offscreen).
    QT_QPA_PLATFORM=xcb "$bin/scope" >"$tmp/scope.log" 2>&1 &
    pid=$!
    status=1
    for _ in $(seq 20); do
        sleep 1
        import -window root "$tmp/screen.png" 2>/dev/null || continue
        trace_pixels "$tmp/screen.png"
        if [ "$green" -ge 200 ] && [ "$yellow" -ge 200 ]; then
            status=0
            break
        fi
    done
    echo "green pixels: ${green:-0}, yellow pixels: ${yellow:-0}"
    kill $pid
    wait $pid 2>/dev/null
    exit $status
fi

command -v xvfb-run >/dev/null && command -v convert >/dev/null && command -v import >/dev/null ||
    exit 77
tmp=$(mktemp -d "${K740_TEST_TMP:-/tmp}/scope-xvfb.XXXXXX")
export XDG_RUNTIME_DIR=$tmp/run K740_HOME=$tmp/home
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$K740_HOME"
printf '[Vertical]\nRange_A=6\nRange_B=5\n[TimeBase]\nTimeBase=7\n[Cursor]\nChannel_A=On\nChannel_B=On\n' >"$K740_HOME/SCOPE.INI"

"$bin/zulepbd" >"$tmp/zulepbd.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null' EXIT
for _ in $(seq 50); do
    "$bin/zulepbd" --status >/dev/null 2>&1 && break
    sleep 0.1
done

if timeout 90 xvfb-run -a -s "-screen 0 644x470x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL: channels A and B are not drawn (screenshot and logs kept in $tmp)"
cat "$tmp/scope.log"
exit 1
