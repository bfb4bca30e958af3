#!/usr/bin/env bash
# Builds the programs, starts the virtual port service when it is not running, then starts scope.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
bin=build/bin
if ! "$bin/zulepbd" --status >/dev/null 2>&1; then
    "$bin/zulepbd" --daemon --signals hardware/demo-signals.txt
fi
"$bin/zulepbd" --status || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY is not set): scope runs on a virtual X server (xvfb-run)." >&2
    export QT_QPA_PLATFORM=xcb # the virtual X server, whatever the environment names
    exec xvfb-run -a "$bin/scope" "$@"
fi
exec "$bin/scope" "$@"
