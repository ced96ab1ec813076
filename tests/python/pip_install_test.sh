#!/usr/bin/env bash
# The install a user does, offline: a virtual environment made with
# --system-site-packages (Debian's numpy), then
#   pip install --no-build-isolation --no-index python/
# from a copy of the source tree (pip builds inside the folder it is given,
# and the checkout must stay clean), and a transform in that environment,
# run away from the source tree so that the installed package is the one used.
# Usage: pip_install_test.sh PYTHON SOURCE_DIR
set -euo pipefail
python=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tar -C "$source" --exclude=./build --exclude=./.git --exclude='./python/build' \
    --exclude='./python/*.egg-info' -cf - . | (mkdir "$work/src" && tar -C "$work/src" -xf -)
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-build-isolation --no-index --no-cache-dir --quiet \
  --disable-pip-version-check "$work/src/python"

cd "$work"
"$work/venv/bin/python" - "$work/venv" <<'PY'
import os, sys
import numpy as np
import kelifft

venv = sys.argv[1]
folder = os.path.dirname(kelifft.__file__)
assert folder.startswith(venv), f"kelifft was imported from {folder}, not from the environment"
assert os.path.isfile(os.path.join(folder, "libkelifft.so")), "the module is not beside the package"
x = np.random.default_rng(7).standard_normal(1001)
S = kelifft.FFT(x)
err = np.linalg.norm(kelifft.to_complex(S) - np.fft.rfft(x)) / np.linalg.norm(np.fft.rfft(x))
assert err < 1e-12, err
assert np.allclose(kelifft.IFFT(S, 1001), 1001 * x)
print("installed kelifft works:", folder)
PY
