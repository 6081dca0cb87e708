#!/usr/bin/env bash
# Builds the tool and starts it. Without arguments it starts on the simulated
# R52 (--demo); arguments are passed on instead, e.g. --port /dev/ttyACM0 for
# a real device (see build/bin/r52config --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ "$#" -eq 0 ]; then
    set -- --demo
fi
exec build/bin/r52config "$@"
