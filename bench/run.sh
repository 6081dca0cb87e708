#!/usr/bin/env bash
# Builds the benchmarks (optimised) and prints their figures and ratios.
# Ratios are printed, never asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DR52_BENCH=ON -DR52_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)"
for b in build-bench/bin/*_bench; do
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
done
