# Shell helpers of the tests that run the programs on a virtual X server: the tools they need, a
# private directory, the virtual port service and pixel counts in screenshots. Sourced by the
# *_xvfb_test.sh scripts, which set $bin to the build's bin directory first.

# The trace display's area in screenshots of the main window at its start-up place: WxH+X+Y.
display_area=480x220+87+70

# Exits 77 (the test is skipped) unless every named command is installed.
require_tools() { # command...
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || exit 77
    done
}

# A fresh directory $tmp under the build's test directory, with the runtime directory and the
# settings directory inside it.
make_test_dirs() { # name
    tmp=$(mktemp -d "${K740_TEST_TMP:-/tmp}/$1.XXXXXX")
    export XDG_RUNTIME_DIR=$tmp/run K740_HOME=$tmp/home
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$K740_HOME"
}

# Starts zulepbd with the arguments (its log in $tmp/zulepbd.log), stops it when the script ends
# and waits until it answers.
start_port_service() { # argument...
    "$bin/zulepbd" "$@" >"$tmp/zulepbd.log" 2>&1 &
    service=$!
    trap 'kill $service 2>/dev/null; wait $service 2>/dev/null' EXIT
    for _ in $(seq 50); do
        "$bin/zulepbd" --status >/dev/null 2>&1 && return
        sleep 0.1
    done
}

# The number of pixels of one colour in a part of a screenshot.
colour_count() { # file colour WxH+X+Y
    convert "$1" -crop "$3" -format %c histogram:info:- 2>/dev/null |
        grep -i "$2" | awk '{sum += $1} END {print sum + 0}'
}

# Green (channel A) and yellow (channel B) pixels in a part of a screenshot, in $green and
# $yellow.
trace_pixels() { # file WxH+X+Y
    green=$(colour_count "$1" '#00FF00' "$2")
    yellow=$(colour_count "$1" '#FFFF00' "$2")
}

# Client coordinates of scope's template (the frame sits at the screen's top-left corner; the
# menu bar's height is found from channel A's colour bar, whose first green row is client row 32).
colour_bar_row=32
display_x=72
display_y=40

# Pixels of one colour in a region of a screenshot, as "x y" lines.
pixels() { # file colour x y w h
    convert "$1" -crop "$5x$6+$3+$4" +repage txt:- 2>/dev/null |
        awk -v c="$2" 'toupper($0) ~ c { split($1, p, "[,:]"); print p[1], p[2] }'
}

# The vertical extent (rows) of channel A's green trace inside scope's 500 x 256 display; offset
# moves the display down (the menu bar's height).
green_extent() { # file offset
    pixels "$1" '#00FF00' "$display_x" $((display_y + $2)) 500 256 |
        awk 'NR == 1 { lo = $2; hi = $2 } { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2 }
             END { print (NR ? hi - lo + 1 : 0) }'
}

# Takes a screenshot each second, for at most 30 seconds, until scope's main window shows channel
# A's trace over at least the given rows; $offset then holds the menu bar's height (empty when
# no main window appeared).
wait_for_main_window() { # screenshot rows
    offset=
    for _ in $(seq 30); do
        sleep 1
        import -window root "$1" 2>/dev/null || continue
        local row
        row=$(pixels "$1" '#00FF00' 100 0 1 120 | head -1 | cut -d' ' -f2)
        [ -n "$row" ] || continue
        offset=$((row - colour_bar_row))
        [ "$(green_extent "$1" $offset)" -ge "$2" ] && break
    done
}

# Takes a screenshot of the virtual screen each second until channels A and B both show at least
# 200 pixels in the area, for at most the given seconds; $green and $yellow hold the last count.
wait_for_traces() { # seconds screenshot WxH+X+Y
    for _ in $(seq "$1"); do
        sleep 1
        import -window root "$2" 2>/dev/null || continue
        trace_pixels "$2" "$3"
        [ "$green" -ge 200 ] && [ "$yellow" -ge 200 ] && return 0
    done
    return 1
}

# Waits for a visible window named exactly $1, for at most $2 seconds (five unless given); its id
# on stdout.
window_named() { # name [seconds]
    local id
    for _ in $(seq $((${2:-5} * 4))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.25
    done
    return 1
}

# The value of a key in an INI file (scope's SCOPE.INI, ZUL.INI).
key_of() { # file section key
    awk -F= -v s="[$2]" -v k="$3" '$0 == s { on = 1; next } /^\[/ { on = 0 }
        on && $1 == k { print $2; exit }' "$1"
}

# Waits up to ten seconds for a process to end; false when it still runs.
wait_gone() { # pid
    for _ in $(seq 40); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.25
    done
    ! kill -0 "$1" 2>/dev/null
}
