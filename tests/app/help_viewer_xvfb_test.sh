#!/usr/bin/env bash
# The installed scope under Xvfb, started through its link in bin/ from another directory: the
# help menu opens the help window at the contents, its keyword search finds a page, F1 on the
# highlighted File > Exit shows that command's help and leaves scope running, About shows the
# driver line's box, and File > Open roll-mode data file starts the installed K740Prw on the
# chosen recording, detached; the viewer's F1 opens its own book, where a keyword finds its page.
# Usage: help_viewer_xvfb_test.sh PREFIX BIN_DIR. Exit 77 (skipped) without Xvfb or xdotool.
set -u
prefix=$1 bin=$2

# The id of the visible window whose name matches the pattern, waiting up to $2 (10) seconds.
window() {
    local id
    for _ in $(seq $((${2:-10} * 5))); do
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
        sleep 0.5
    done
}
# Keys to the window until a window named by the pattern shows (three tries: on a loaded machine
# a key can arrive before the menu it is meant for is open). Prints that window's id.
keys_until() {
    local pattern=$1 id=$2
    shift 2
    for _ in 1 2 3; do
        keys "$id" Escape Escape "$@"
        window "$pattern" 8 && return 0
    done
    return 1
}
# Types a keyword into the focused index field of a help window and presses Enter until the
# window's name matches the pattern.
keyword_until() {
    local pattern=$1 id=$2 word=$3
    for _ in 1 2 3; do
        keys "$id" ctrl+a BackSpace
        xdotool type --delay 30 "$word"
        keys "$id" Return
        window "$pattern" 8 >/dev/null && return 0
    done
    return 1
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
    frame=$(window "Digital Storage Oscilloscope" 30) || { echo "FAIL: no main window"; exit 1; }
    sleep 1
    grep -q "^Channel_A=On" "$K740_HOME/SCOPE.INI" ||
        fail "the first start wrote no starting set-up into SCOPE.INI"

    keys_until "^scope Help - scope user's manual$" "$frame" alt+h c >/dev/null ||
        fail "Help > Contents did not open the help window at the contents"
    if help=$(keys_until "^scope Help" "$frame" alt+h s); then
        keyword_until "^scope Help - Remote operation and chat$" "$help" signalhub ||
            fail "the keyword signalhub did not open its page: $(xdotool getwindowname "$help")"
    else
        fail "Help > Search did not open the help window"
    fi

    keys_until "^scope Help - Ending the program$" "$frame" alt+f Up F1 >/dev/null ||
        fail "F1 on File > Exit did not show its help"
    kill -0 $scope 2>/dev/null || fail "F1 on File > Exit ended scope"

    if about=$(keys_until "^About scope$" "$frame" alt+h a); then
        import -window root "$tmp/about.png"
        keys "$about" Return
    else
        fail "Help > About did not open the about box"
    fi

    if open=$(keys_until "^Open$" "$frame" alt+f o); then
        keys "$open"
        xdotool type --delay 20 "$tmp/rec.dta"
        keys "$open" Return
    else
        fail "File > Open roll-mode data file did not show the file dialog"
    fi
    viewer=
    for _ in $(seq 100); do
        viewer=$(ps -eo pid=,args= | awk -v a="$prefix/lib/k740/K740Prw $tmp/rec.dta" \
                                         'substr($0, index($0, $2)) == a {print $1}')
        [ -n "$viewer" ] && break
        sleep 0.2
    done
    if [ -z "$viewer" ]; then
        fail "K740Prw was not started from scope's directory on the chosen recording"
    elif form=$(window "^K740 Roll mode data viewer$" 20); then
        if vhelp=$(keys_until "^K740Prw Help - K740Prw user's manual$" "$form" F1); then
            # The Index tab and its keyword field, where the window (without a window manager at
            # the screen's corner) has them.
            xdotool mousemove --window "$vhelp" 106 13 click 1
            sleep 0.5
            xdotool mousemove --window "$vhelp" 138 45 click 1
            sleep 0.3
            keyword_until "^K740Prw Help - Showing readings in your own units$" "$vhelp" Units.dat ||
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

# A display number of its own (from a random start): two xvfb-run -a started at the same moment
# can settle on one server, and the first to finish takes it away from the other.
if timeout 240 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" "$0" "$prefix" "$bin" --inside-xvfb "$tmp"; then
    rm -rf "$tmp"
    exit 0
fi
echo "(screenshots and logs kept in $tmp)"
cat "$tmp/scope.log"
exit 1
