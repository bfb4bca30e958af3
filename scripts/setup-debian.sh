#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test (run as root).
set -euo pipefail
# The list lives in debian-packages.txt, where the package check of the test suite reads it too.
read -r -a packages <<<"$(sed 's/#.*//' "$(dirname "$0")/debian-packages.txt" | tr '\n' ' ')"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
