"""The package gives the bits kelhost gives: both hosts hand the same values
to the same module through the same host core."""

import os
import subprocess

import numpy as np
import pytest

import kelifft


def read_hex(text):
    rows = [[float.fromhex(v) for v in line.split()] for line in text.splitlines()
            if line.strip() and not line.startswith("#")]
    return np.array(rows, dtype=np.float64)


def kelhost_run(kelhost, command, values, tmp_path, extra=()):
    given = tmp_path / "given.txt"
    given.write_text("".join(" ".join(float(v).hex() for v in np.atleast_1d(row)) + "\n" for row in values))
    # A sanitized run preloads the sanitizers' runtime for the interpreter;
    # kelhost carries its own, and two runtimes in one process refuse to start.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    out = subprocess.run([kelhost, command, "--format", "hex", *extra, str(given)],
                         capture_output=True, text=True, check=True, env=env)
    return read_hex(out.stdout)


def same_bits(a, b):
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))


# One length of every method, and values whose bits are easy to get wrong:
# negative zeros, subnormals, a wide range of magnitudes.
SIGNALS = {
    "pow2_16": lambda rng: rng.standard_normal(16),
    "direct_15": lambda rng: rng.standard_normal(15),
    "odd_105": lambda rng: rng.standard_normal(105) * 1e-3,
    "even_1000": lambda rng: rng.standard_normal(1000) * 1e6,
    "awkward_values": lambda rng: np.array([-0.0, 5e-324, -2.5e-310, 1e300, -1e-300, 3.0, 0.0, 7.0]),
}


@pytest.mark.parametrize("make", SIGNALS.values(), ids=SIGNALS.keys())
def test_fft_and_ifft_bits_equal_kelhost(make, rng, kelhost, tmp_path):
    x = make(rng)
    n = x.size
    S = kelifft.FFT(x)
    assert same_bits(S, kelhost_run(kelhost, "fft", x, tmp_path))
    y = kelifft.IFFT(S, n)
    theirs = kelhost_run(kelhost, "ifft", S, tmp_path, ("--length", str(n)))
    assert same_bits(y, theirs.reshape(-1))
