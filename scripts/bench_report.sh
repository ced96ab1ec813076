#!/usr/bin/env bash
# Builds the benchmarks, runs them pinned to one core and writes
# docs/benchmarks.md from their JSON output (scripts/bench_report.py).
# Usage: scripts/bench_report.sh [core]     (default: the last core)
# Takes about twenty minutes. Run it on a quiet machine where you can: other
# work on the machine shows up as noise in the times.
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-$(($(nproc) - 1))}

scripts/setup.sh
cmake --preset bench > /dev/null
cmake --build --preset bench -j 3 > /dev/null

json=build/bench/benchmarks.json
command=(taskset -c "$core" build/bench/bench/bench_transforms
         --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
         --benchmark_min_time=0.3 --benchmark_format=json --benchmark_out="$json")
"${command[@]}" > /dev/null
# The sections other scripts measure (the Octave package, scratch blocks)
# follow the marker line and are carried over as they are.
marker='<!-- Below: sections measured by other scripts, kept when this report is written. -->'
kept=$(sed -n "/^${marker}\$/,\$p" docs/benchmarks.md)
report=$(python3 scripts/bench_report.py "$json" "${command[*]}")
printf '%s\n\n%s\n' "$report" "${kept:-$marker}" > docs/benchmarks.md
echo "wrote docs/benchmarks.md"
