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
    "$b" --benchmark_min_time=0.2 | tee "build-bench/$(basename "$b").txt"
done
# Several devices at once: four paced simulators written side by side should
# take about the time of one (target: at most 1.3 times).
awk '/^ratio MultiPortWrite\/4_devices/ {
        printf "multi-port ratio %.2f for 4 devices (target <= 1.3): %s\n", $3, ($3 <= 1.3 ? "met" : "NOT met")
     }' build-bench/multi_port_bench.txt
# Provisioning four paced simulators side by side over one (target <= 1.3).
awk '/^ratio Provision\/4_devices/ {
        printf "provisioning ratio %.2f for 4 devices (target <= 1.3): %s\n", $3, ($3 <= 1.3 ? "met" : "NOT met")
     }' build-bench/provision_bench.txt
# A verified write adds one settings read: its time over the wire time of the
# write and the read should stay near 1 (target: at most 1.05).
awk '/^ratio VerifiedWrite\/paced_sim/ {
        printf "verified-write ratio %.2f (target <= 1.05): %s\n", $3, ($3 <= 1.05 ? "met" : "NOT met")
     }' build-bench/verified_write_bench.txt
