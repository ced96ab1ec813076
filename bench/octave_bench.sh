#!/usr/bin/env bash
# The Octave package's benchmark table (docs/benchmarks.md, "The Octave
# package"): builds the default preset (the package folder) and the bench
# preset (bench_transforms), times the module alone on FFT of 10^6 values
# behind the reference host, then runs bench/octave_bench.m in one Octave
# session pinned to the same core.
# Usage: bench/octave_bench.sh [core]     (default: the last core)
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-$(($(nproc) - 1))}

cmake --preset default > /dev/null
cmake --build --preset default -j4 --target kelifft_octave > /dev/null
cmake --preset bench > /dev/null
cmake --build --preset bench -j4 --target bench_transforms > /dev/null

json=$(mktemp)
trap 'rm -f "$json"' EXIT
taskset -c "$core" build/bench/bench/bench_transforms --benchmark_filter='^module_fft/1000000$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=1 \
  --benchmark_time_unit=ms --benchmark_format=json > "$json"
module_ms=$(python3 -c '
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
print(min(r["real_time"] for r in runs if r.get("aggregate_name") in ("mean", "median")))' "$json")

taskset -c "$core" octave --no-gui --no-window-system --norc --no-history --quiet \
  --path build/default/octave bench/octave_bench.m "$module_ms"
