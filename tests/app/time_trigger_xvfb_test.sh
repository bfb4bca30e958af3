#!/usr/bin/env bash
# scope under Xvfb with the virtual port service and known square waves: one step of the time-base
# bar halves the periods drawn, as the time-per-division texts say (20 us/d to 10 us/d); a rising
# trigger on A (level to the middle of A) keeps A's rising edge at the trigger position, the start
# of the view, record after record while B (another frequency) drifts; clicks on source B, source
# A and level to middle make B stand and A drift; what was clicked is in SCOPE.INI after
# File > Exit.
# Usage: time_trigger_xvfb_test.sh BIN_DIR. Exit 77 (skipped) without Xvfb, ImageMagick or xdotool.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/xvfb.sh"

fail() {
    echo "FAIL: $*"
    exit 1
}

# Rising edges of a channel in a new screenshot.
edges() {
    import -window root "$tmp/shot.png" 2>/dev/null
    python3 "$here/trace_shots.py" edges "$tmp/shot.png" "$1" ${ox:-} ${oy:-}
}

# The first rising edge of a channel right of column 5 in each of five records (an edge at the
# left border may be read in column 0 or 1); prints them.
first_edges() {
    local out=""
    for _ in 1 2 3 4 5; do
        sleep 0.4
        out="$out $(edges "$1" | awk '{for (i = 1; i <= NF; i++) if ($i >= 5) {print $i; exit}}')"
    done
    echo "$out"
}

# True when all the numbers lie within 3 columns of each other.
steady() {
    echo "$@" | awk '{min = 1e9; max = -1; for (i = 1; i <= NF; i++) { if ($i < min) min = $i;
                      if ($i > max) max = $i } exit !(NF == 5 && max - min <= 3)}'
}

# A click at a point given relative to the display's top-left corner.
click() {
    xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
    sleep 0.5
}

if [ "${2:-}" = --inside-xvfb ]; then
    tmp=$3
    QT_QPA_PLATFORM=xcb "$bin/scope" >"$tmp/scope.log" 2>&1 &
    pid=$!
    origin=none
    for _ in $(seq 30); do
        sleep 1
        import -window root "$tmp/shot.png" 2>/dev/null || continue
        origin=$(python3 "$here/trace_shots.py" origin "$tmp/shot.png")
        [ "$origin" != none ] && [ -n "$(edges A)" ] && break
    done
    [ "$origin" != none ] || fail "no display on the screen"
    read -r ox oy <<<"$origin"
    sleep 1

    # Time base: 50 kHz on A, 500 samples at 20 us/d show 10 periods, at 10 us/d 5.
    before=$(edges A | awk '{n = 0; for (i = 1; i <= NF; i++) n += $i >= 5; print n}')
    # The right arrow of the time-base bar, which lies below the display in the template.
    click 250 290
    sleep 1
    after=$(edges A | awk '{n = 0; for (i = 1; i <= NF; i++) n += $i >= 5; print n}')
    echo "rising edges of A: $before at 20 us/d, $after at 10 us/d"
    [ "$before" -ge 9 ] && [ "$before" -le 11 ] && [ "$after" -ge 4 ] && [ "$after" -le 6 ] ||
        fail "one time-base step does not halve the periods drawn"

    # Level to middle: the trigger level of A to the middle of A's trace.
    click 259 340
    sleep 1
    a=$(first_edges A)
    b=$(first_edges B)
    echo "trigger on A: first edges of A:$a, of B:$b"
    steady $a || fail "triggered on A, A's rising edge does not stay in place"
    [ "$(edges A | awk '{print $1}')" -le 3 ] ||
        fail "triggered on A, A's rising edge is not at the start of the view"
    steady $b && fail "triggered on A, B stands still too: the trigger is not on A alone"

    # Source B of the first condition on, then source A off.
    click -3 340
    click -59 340
    click 259 340
    sleep 1
    a=$(first_edges A)
    b=$(first_edges B)
    echo "trigger on B: first edges of A:$a, of B:$b"
    steady $b || fail "triggered on B, B's rising edge does not stay in place"
    [ "$(edges B | awk '{print $1}')" -le 3 ] ||
        fail "triggered on B, B's rising edge is not at the start of the view"
    steady $a && fail "triggered on B, A stands still too"

    # File > Exit and the confirmation.
    click -53 -51
    xdotool key x
    sleep 1
    xdotool key Return
    wait_gone $pid || { kill $pid; fail "scope did not exit"; }
    exit 0
fi

require_tools xvfb-run convert import xdotool python3
make_test_dirs time-trigger-xvfb
# DC coupling at 10 mV/div: A between +10 and +30 mV (rows 96..32), B between -10 and -30 mV;
# whole view at zoom 1, trigger mode auto on A's rising edge.
cat >"$K740_HOME/SCOPE.INI" <<'INI'
[Window]
Left=0
Top=0
Right=660
Bottom=520
[Vertical]
Range_A=0
Range_B=0
ACDC_A=On
ACDC_B=On
[TimeBase]
TimeBase=10
[Sweep]
B_Sweep=On
Sweep_Step=1
[Trigger]
Trigger_A=On
Trigger_B=Off
Trigger_E=Off
TriggerLogicA=LowHi
TriggerLogicB=LowHi
[Cursor]
Channel_A=On
Channel_B=On
Grid=Off
INI
cat >"$tmp/signals.txt" <<'SIG'
A square frequency=50000 amplitude=0.01 offset=0.02
B square frequency=23000 amplitude=0.01 offset=-0.02
SIG

start_port_service --signals "$tmp/signals.txt"

if timeout 240 xvfb-run -a -s "-screen 0 700x560x24" "$here/$(basename "$0")" "$bin" --inside-xvfb "$tmp"; then
    ini=$K740_HOME/SCOPE.INI
    # The clicks turned source B on and A off; the time base moved one step; all were written.
    grep -qi '^Trigger_B=On' "$ini" && grep -qi '^Trigger_A=Off' "$ini" &&
        grep -q '^TimeBase=11' "$ini" && grep -q '^HT_length=' "$ini" && grep -q '^Mode=1' "$ini" ||
        { cat "$ini"; fail "the settings written at exit do not hold what was clicked"; }
    rm -rf "$tmp"
    exit 0
fi
echo "(screenshot and logs kept in $tmp)"
cat "$tmp/scope.log"
exit 1
