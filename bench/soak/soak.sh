#!/usr/bin/env bash
# An hour with nothing growing: scope (offscreen, its own message loop and pacing) on the virtual
# instrument at 10 ns/div for the given time, printing each minute its resident memory, open file
# descriptors, threads and records per second (records read from zulepbd, as its status reports
# them); then signalhub with a client that connects, takes a few records and drops the
# connection, 1000 times, printing the server's memory and descriptors after 10 connections and
# after all of them. Everything runs in a private runtime and settings directory; signalhub listens
# on 127.0.0.1 only. The run stops by itself.
# Usage: soak.sh BIN_DIR [MINUTES] [CONNECTIONS]   (defaults: 60 minutes, 1000 connections)
set -u
bin=$(cd "$1" && pwd)
minutes=${2:-60}
connections=${3:-1000}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/k740-soak.XXXXXX")
export XDG_RUNTIME_DIR=$tmp/run K740_HOME=$tmp/home
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$K740_HOME"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# Resident memory (KiB), open descriptors and threads of a process, as "rss fds threads".
usage_of() { # pid
    local rss threads fds
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null)
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$1/status" 2>/dev/null)
    fds=$(ls "/proc/$1/fd" 2>/dev/null | wc -l)
    echo "${rss:-0} $fds ${threads:-0}"
}

# Records read from the virtual instrument at device address 0 so far.
records_read() {
    "$bin/zulepbd" --status 2>/dev/null |
        awk '/device 0:/ { for (i = 1; i < NF; i++) if ($(i + 1) == "records") print $i }'
}

# ---- scope at 10 ns/div ----
# One screen per record (B sweep at step 1), channel A at 0.5 V/div with the trigger on it at mid
# scale; A has a 100 kHz sine (as in idle_bench), so that a record never waits long for its
# trigger and records come as fast as the program and the port allow.
printf '[Vertical]\nRange_A=6\nRange_B=5\n[TimeBase]\nTimeBase=20\n[Sweep]\nB_Sweep=On\nSweep_Step=1\n[Trigger]\nTrigger_A=On\n' \
    >"$K740_HOME/SCOPE.INI"
printf 'A sine frequency=100000 amplitude=1\n' >"$tmp/signals.txt"
"$bin/zulepbd" --signals "$tmp/signals.txt" >"$tmp/zulepbd.log" 2>&1 &
service=$!
pids+=("$service")
for _ in $(seq 50); do
    "$bin/zulepbd" --status >/dev/null 2>&1 && break
    sleep 0.1
done
QT_QPA_PLATFORM=offscreen "$bin/scope" >"$tmp/scope.log" 2>&1 &
scope=$!
pids+=("$scope")

echo "scope at 10 ns/div on the virtual instrument for $minutes min (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%6s %10s %5s %8s %12s %14s %14s\n' minute "rss KiB" fds threads "records/s" "zulepbd KiB" "load average"
before=$(records_read)
start=$(date +%s)
for minute in $(seq "$minutes"); do
    # Each line at a whole minute from the start, whatever the sampling took.
    sleep $((start + minute * 60 - $(date +%s)))
    if ! kill -0 "$scope" 2>/dev/null; then
        echo "scope ended early; its log:"
        cat "$tmp/scope.log"
        exit 1
    fi
    now=$(records_read)
    read -r rss fds threads <<<"$(usage_of "$scope")"
    read -r zrss _ _ <<<"$(usage_of "$service")"
    printf '%6d %10d %5d %8d %12.1f %14d %14s\n' "$minute" "$rss" "$fds" "$threads" \
        "$(awk -v a="${now:-0}" -v b="${before:-0}" 'BEGIN {print (a - b) / 60}')" "$zrss" "$(cut -d' ' -f1 /proc/loadavg)"
    before=$now
done
kill -TERM "$scope"
wait "$scope" 2>/dev/null

# ---- signalhub, 1000 connections ----
exec 3< <(exec "$bin/signalhub" --listen 127.0.0.1 --port 0 </dev/null 2>"$tmp/signalhub.log")
hub=$!
pids+=("$hub")
read -r -t 10 line <&3
port=${line##*:}
echo
echo "signalhub on 127.0.0.1:$port, $connections connections each taking 3 full-memory records"
python3 "$here/hub_client.py" 127.0.0.1 "$port" "$connections" "$hub"
