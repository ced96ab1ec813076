#!/usr/bin/env bash
# Everything a fresh machine needs to pass the whole suite: set-up, configure,
# build, test. Usage: scripts/test.sh [preset]   (default: "default"; "asan")
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
