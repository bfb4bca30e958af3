#!/usr/bin/env bash
# K740Prw under Xvfb: started with NAME.dta it shows channels A (green) and B (yellow), and while
# the recording grows the short recording spreads over the whole detail pane.
# Usage: viewer_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb or ImageMagick.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"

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
        trace_pixels "$tmp/screen.png" 630x240+2+40
        right=$(colour_count "$tmp/screen.png" '#00FF00' 200x240+420+40)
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

require_tools xvfb-run convert import
make_test_dirs viewer-xvfb
export XDG_CACHE_HOME=$tmp/cache
if timeout 90 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL (screenshot and log kept in $tmp)"
cat "$tmp/viewer.log"
exit 1
