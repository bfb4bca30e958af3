#!/usr/bin/env bash
# The installed scope under Xvfb, started through its link in bin/ from another directory: the
# help menu opens the help window at the contents, its keyword search finds a page, F1 on the
# highlighted File > Exit shows that command's help and leaves scope running, About shows the
# driver line's box, and File > Open roll-mode data file starts the installed K740Prw on the
# chosen recording, detached; the viewer's F1 opens its own book, where a keyword finds its page.
# Usage: help_viewer_xvfb_test.sh PREFIX BIN_DIR. Exit 77 (skipped) without Xvfb or xdotool.
set -u
prefix=$1 bin=$2

# The id of the visible window whose name matches the pattern, waiting up to 10 s.
window() {
    local id
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
# Keys to the window with the given id.
keys() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id" && sleep 0.3
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.4
    done
}

if [ "${3:-}" = --inside-xvfb ]; then
    tmp=$4
    status=0
    fail() {
        echo "FAIL: $*"
        status=1
    }
    mkdir -p "$tmp/elsewhere"
    cd "$tmp/elsewhere" || exit 1
    QT_QPA_PLATFORM=xcb "$prefix/bin/scope" >"$tmp/scope.log" 2>&1 &
    scope=$!
    frame=$(window "Digital Storage Oscilloscope") || { echo "FAIL: no main window"; exit 1; }
    sleep 1

    keys "$frame" alt+h c
    help=$(window "^scope Help - scope user's manual$") ||
        fail "Help > Contents did not open the help window at the contents"
    keys "$frame" alt+h s
    if help=$(window "^scope Help"); then
        keys "$help"
        xdotool type --delay 30 signalhub
        keys "$help" Return
        window "^scope Help - Remote operation and chat$" >/dev/null ||
            fail "the keyword signalhub did not open its page: $(xdotool getwindowname "$help")"
    else
        fail "Help > Search did not open the help window"
    fi

    keys "$frame" alt+f Up F1
    window "^scope Help - Ending the program$" >/dev/null ||
        fail "F1 on File > Exit did not show its help"
    kill -0 $scope 2>/dev/null || fail "F1 on File > Exit ended scope"

    keys "$frame" alt+h a
    if about=$(window "^About scope$"); then
        import -window root "$tmp/about.png"
        keys "$about" Return
    else
        fail "Help > About did not open the about box"
    fi

    keys "$frame" alt+f o
    if open=$(window "^Open$"); then
        keys "$open"
        xdotool type --delay 20 "$tmp/rec.dta"
        keys "$open" Return
    else
        fail "File > Open roll-mode data file did not show the file dialog"
    fi
    viewer=
    for _ in $(seq 50); do
        viewer=$(ps -eo pid=,args= | awk -v a="$prefix/lib/k740/K740Prw $tmp/rec.dta" \
                                         'substr($0, index($0, $2)) == a {print $1}')
        [ -n "$viewer" ] && break
        sleep 0.2
    done
    if [ -z "$viewer" ]; then
        fail "K740Prw was not started from scope's directory on the chosen recording"
    elif form=$(window "^K740 Roll mode data viewer$"); then
        keys "$form" F1
        if vhelp=$(window "^K740Prw Help - K740Prw user's manual$"); then
            # The Index tab and its keyword field, where the window (without a window manager at
            # the screen's corner) has them.
            xdotool mousemove --window "$vhelp" 106 13 click 1
            sleep 0.5
            xdotool mousemove --window "$vhelp" 138 45 click 1
            sleep 0.3
            xdotool type --delay 30 Units.dat
            keys "$vhelp" Return
            window "^K740Prw Help - Showing readings in your own units$" >/dev/null ||
                fail "the viewer's keyword Units.dat did not open its page: $(xdotool getwindowname "$vhelp")"
            import -window root "$tmp/viewer.png"
        else
            fail "F1 in the viewer did not open its help at the contents"
        fi
    else
        fail "the viewer shows no window"
    fi

    kill $scope
    wait $scope 2>/dev/null
    if [ -n "$viewer" ]; then
        kill -0 "$viewer" 2>/dev/null || fail "the viewer ended with scope: it was not detached"
        kill "$viewer"
    fi
    exit $status
fi

command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
    exit 77
tmp=$(mktemp -d "${K740_TEST_TMP:-/tmp}/help-viewer-xvfb.XXXXXX")
export XDG_RUNTIME_DIR=$tmp/run K740_HOME=$tmp/home XDG_CACHE_HOME=$tmp/cache
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$K740_HOME"
"$bin/roll_fixture_writer" "$tmp/rec" 2000 >/dev/null || exit 1

"$prefix/bin/zulepbd" >"$tmp/zulepbd.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null' EXIT
for _ in $(seq 50); do
    "$prefix/bin/zulepbd" --status >/dev/null 2>&1 && break
    sleep 0.1
done

if timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$prefix" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "(screenshots and logs kept in $tmp)"
cat "$tmp/scope.log"
exit 1
