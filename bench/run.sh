#!/bin/sh
# Builds the benchmarks (preset "bench") and runs them all: the Google
# Benchmark program, with the ratios to the per-call table, then the
# whole-process comparison with copy_writer. Not part of the tests or CI.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=cleb).
set -eu
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench
build/bench/bench/spme_bench "$@"
echo
bench/compare_wall.sh build/bench
echo
bench/compute_wall.sh build/bench
echo
bench/python_wall.sh build/bench
