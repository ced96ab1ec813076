#!/usr/bin/env bash
# kelhost end to end on 2^20 values, timed with hyperfine: read the text,
# transform, print (hex and text output), and the way back. Compare two
# builds of kelhost by giving both:
#
#   bench/kelhost_io.sh [KELHOST [OTHER_KELHOST]]
#
# Default: the default preset's build. The signal is written once with a
# fixed seed (awk's srand(1)) into a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
kelhosts=("${@:-build/default/kelhost/kelhost}")
module=build/default/module/libkelifft.so
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

awk 'BEGIN { srand(1); for (j = 0; j < 1048576; ++j) printf "%.17g\n", 2 * rand() - 1 }' >"$dir/x.txt"
"${kelhosts[0]}" fft --module "$module" --format hex "$dir/x.txt" >"$dir/X.hex"

commands=()
for k in "${kelhosts[@]}"; do
  commands+=("$k fft --module $module --format hex $dir/x.txt"
             "$k fft --module $module --format text $dir/x.txt"
             "$k ifft --module $module --format hex $dir/X.hex")
done
hyperfine --warmup 1 --runs 10 -N --output=null "${commands[@]}"
