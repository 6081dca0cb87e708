#!/usr/bin/env bash
# Builds the tool and starts it. Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/bin/r52config ]; then
    exec build/bin/r52config "$@"
elif [ -x build/bin/r52cli ]; then
    exec build/bin/r52cli "${@:---help}"
else
    exec build/bin/r52sim "$@"
fi
