#!/usr/bin/env bash
# Builds everything and runs every test: the full suite (warnings are errors),
# the installed tree (installed into a temporary folder), then the unit tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target
# for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR52_WERROR=ON -DR52_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --timeout 300

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build --prefix "$prefix" >/dev/null
scripts/check-install.sh "$prefix"

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DR52_WERROR=ON -DR52_SANITIZE=ON -DR52_FUZZ=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j "$jobs" --timeout 300 -L 'unit|fuzz'
echo "All tests passed."
