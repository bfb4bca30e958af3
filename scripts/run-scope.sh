#!/usr/bin/env bash
# Builds the programs, starts the virtual port service when it is not running, then starts scope.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
bin=build/bin
if [ -x "$bin/zulepbd" ] && ! "$bin/zulepbd" --status >/dev/null 2>&1; then
    "$bin/zulepbd" --daemon
fi
if [ -x "$bin/scope" ]; then
    exec "$bin/scope" "$@"
fi
"$bin/zulepbd" --status
