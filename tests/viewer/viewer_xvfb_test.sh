#!/usr/bin/env bash
# K740Prw under Xvfb: its form comes up centred on the screen; started with NAME.dta it shows
# channels A (green) and B (yellow), and while the recording grows the short recording spreads
# over the whole detail pane.
# Usage: viewer_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb or ImageMagick.
set -u
bin=$1
. "$(dirname "$0")/../support/xvfb.sh"

# On a screen larger than the form, the form comes up centred (there is no window manager to
# place it).
if [ "${2:-}" = --placement ]; then
    tmp=$3
    "$bin/roll_fixture_writer" "$tmp/placed" 200 >/dev/null || exit 1
    QT_QPA_PLATFORM=xcb "$bin/K740Prw" "$tmp/placed.dta" >"$tmp/placement.log" 2>&1 &
    pid=$!
    id=
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name "^K740 Roll mode data viewer" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.2
    done
    at=$([ -n "$id" ] && xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4}
        /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x + w / 2, y + h / 2}')
    kill $pid
    wait $pid 2>/dev/null
    echo "form centre on the 1024 x 768 screen: ${at:-no window}"
    [ "$at" = "512 384" ]
    exit
fi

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
if command -v xdotool >/dev/null && command -v xwininfo >/dev/null &&
    ! timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$bin" --placement "$tmp"; then
    echo "FAIL: the viewer's form is not centred on the screen"
    cat "$tmp/placement.log"
    exit 1
fi
if timeout 90 xvfb-run -a -s "-screen 0 640x480x24" "$0" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "FAIL (screenshot and log kept in $tmp)"
cat "$tmp/viewer.log"
exit 1
