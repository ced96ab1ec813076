#!/usr/bin/env bash
# The Python package's benchmark table (docs/benchmarks.md, "The Python
# package"): builds the default preset (the package folder) and the bench
# preset (bench_transforms), times the module alone on FFT of 10^6 values
# behind the reference host, then runs bench/python_bench.py pinned to the
# same core, its threads on THREAD_CPUS.
# Usage: bench/python_bench.sh [core] [thread_cpus]   (default: the last core; the last four)
set -euo pipefail
cd "$(dirname "$0")/.."
last=$(($(nproc) - 1))
core=${1:-$last}
thread_cpus=${2:-$((last > 3 ? last - 3 : 0))-$last}

cmake --preset default > /dev/null
cmake --build --preset default -j3 --target kelifft_python_package > /dev/null
cmake --preset bench > /dev/null
cmake --build --preset bench -j3 --target bench_transforms > /dev/null

json=$(mktemp)
trap 'rm -f "$json"' EXIT
taskset -c "$core" build/bench/bench/bench_transforms --benchmark_filter='^module_fft/1000000$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=1 \
  --benchmark_time_unit=ms --benchmark_format=json > "$json"
module_ms=$(python3 -c '
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
print(min(r["real_time"] for r in runs if r.get("aggregate_name") in ("mean", "median")))' "$json")

python=$(grep -m1 '^KELIFFT_PYTHON_EXECUTABLE:' build/default/CMakeCache.txt | cut -d= -f2-)
# The process may use the thread cores and the main core; it pins itself.
PYTHONPATH=build/default/python taskset -c "$core,$thread_cpus" "$python" bench/python_bench.py "$module_ms" "$core" "$thread_cpus"
