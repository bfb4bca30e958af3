#!/usr/bin/env bash
# K740Prw under Xvfb: started with NAME.dta it shows channels A (green) and B (yellow), and while
# the recording grows the short recording spreads over the whole detail pane.
# Usage: viewer_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb or ImageMagick.
set -u
bin=$1

# Pixels of a colour in a part of the screen: count COLOUR WxH+X+Y
count() {
    convert "$tmp/screen.png" -crop "$3" -format %c histogram:info:- 2>/dev/null |
        grep -i "$2" | awk '{sum += $1} END {print sum + 0}'
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    # 200 samples now, 200 more every 700 ms: the recorder at work.
    "$bin/roll_fixture_writer" "$tmp/rec" 200 12 700 &
    writer=$!
    sleep 0.3
    QT_QPA_PLATFORM=xcb "$bin/K740Prw" "$tmp/rec.dta" >"$tmp/viewer.log" 2>&1 &
    pid=$!
    both=1
    grew=1
    for _ in $(seq 25); do
        sleep 1
        import -window root "$tmp/screen.png" 2>/dev/null || continue
        # The detail pane lies below the menu bar; its right part stays empty until the
        # recording is longer than the pane is wide.
        green=$(count "$tmp/screen.png" '#00FF00' 630x240+2+40)
        yellow=$(count "$tmp/screen.png" '#FFFF00' 630x240+2+40)
        right=$(count "$tmp/screen.png" '#00FF00' 200x240+420+40)
        [ "$green" -ge 100 ] && [ "$yellow" -ge 100 ] && both=0
        if [ $both = 0 ] && [ "$right" -ge 50 ]; then
            grew=0
            break
        fi
    done
    echo "green ${green:-0}, yellow ${yellow:-0}, green in the right part ${right:-0}"
    kill $pid $writer 2>/dev/null
    wait $pid 2>/dev/null
    [ $both = 0 ] || echo "channels A and B are not both drawn"
    [ $grew = 0 ] || echo "the picture did not follow the growing recording"
    [ $both = 0 ] && [ $grew = 0 ]
    exit
fi

command -v xvfb-run >/dev/null && command -v convert >/dev/null && command -v import >/dev/null ||
    exit 77
tmp=$(mktemp -d "${K740_TEST_TMP:-/tmp}/viewer-xvfb.XXXXXX")
export XDG_RUNTIME_DIR=$tmp/run K740_HOME=$tmp/home XDG_CACHE_HOME=$tmp/cache
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$K740_HOME"
if timeout 90 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL (screenshot and log kept in $tmp)"
cat "$tmp/viewer.log"
exit 1
