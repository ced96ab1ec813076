#!/usr/bin/env bash
# kelhost end to end, timed with hyperfine: read the text, transform, print
# (hex and text output), the way back, and the same text through numpy's
# loadtxt, rfft and savetxt when python3 has numpy. Compare two builds of
# kelhost by giving both:
#
#   bench/kelhost_io.sh [KELHOST [OTHER_KELHOST]]
#
# Default: the default preset's build, on KELHOST_IO_N values (default
# 10^6, the length kelhost's goal against numpy is stated at). The signal is
# written once with a fixed seed (awk's srand(1)) into a temporary folder.
# KELHOST_IO_PYTHON names the python3 that has numpy (default: python3).
# On a shared machine, pin it to a core of its own (taskset -c 7) and read
# the user and system times as well as the wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
kelhosts=("${@:-build/default/kelhost/kelhost}")
module=build/default/module/libkelifft.so
n=${KELHOST_IO_N:-1000000}
python=${KELHOST_IO_PYTHON:-python3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

awk -v n="$n" 'BEGIN { srand(1); for (j = 0; j < n; ++j) printf "%.17g\n", 2 * rand() - 1 }' >"$dir/x.txt"
"${kelhosts[0]}" fft --module "$module" --format hex "$dir/x.txt" >"$dir/X.hex"

commands=()
for k in "${kelhosts[@]}"; do
  commands+=("$k fft --module $module --format text $dir/x.txt"
             "$k fft --module $module --format hex $dir/x.txt"
             "$k ifft --module $module --format hex $dir/X.hex")
done
if "$python" -c 'import numpy' 2>/dev/null; then
  cat >"$dir/numpy_fft.py" <<'PY'
import sys
import numpy as np
x = np.loadtxt(sys.argv[1])
X = np.fft.rfft(x)
np.savetxt(sys.argv[2], np.column_stack([X.real, X.imag]))
PY
  commands+=("$python $dir/numpy_fft.py $dir/x.txt $dir/numpy_out.txt")
fi
hyperfine --warmup 1 --runs 10 -N --output=null "${commands[@]}"
