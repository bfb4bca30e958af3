#!/usr/bin/env bash
# Builds everything and runs every test: the full build with its ctest suite, then the core
# tests and short fuzz runs again under AddressSanitizer and UndefinedBehaviorSanitizer. Both
# builds treat compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh

cmake -S . -B build -G Ninja -DK740_WERROR=ON
cmake --build build
(cd build && ctest --output-on-failure -j2)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DK740_GUI=OFF -DK740_BENCH=OFF -DK740_SANITIZE=ON -DK740_FUZZ=ON \
    -DK740_WERROR=ON
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j2)
