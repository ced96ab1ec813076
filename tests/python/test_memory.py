"""No growth of memory over many calls: results, scratch blocks and the
errors' sentences are all given back."""

import os
import warnings

import numpy as np
import pytest

import kelifft

PAGE = os.sysconf("SC_PAGE_SIZE")
# Under AddressSanitizer freed memory waits in its quarantine, so resident
# memory grows whatever the package does: the calls still run (and the
# sanitizer watches them), the growth is checked by the default build.
SANITIZED = os.environ.get("KELIFFT_SANITIZED") == "1"


def check_growth(grown, limit):
    if SANITIZED:
        pytest.skip("resident memory is not measured under AddressSanitizer")
    assert grown < limit, f"resident memory grew by {grown} bytes"


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * PAGE


def calls(x, S, count):
    for _ in range(count):
        kelifft.FFT(x)
        kelifft.IFFT(S, 8)


def test_no_growth_over_100000_calls(rng):
    x = rng.standard_normal(8)
    S = kelifft.FFT(x)
    calls(x, S, 2000)  # the module, the pool and numpy's caches settle
    before = resident_bytes()
    # 10^5 calls, half FFT, half IFFT, looked at every 10^4: a leak of one
    # result or scratch block (64 bytes and more) a call passes 1 MiB within
    # the first look, before a leak that slows each call can add up.
    for _ in range(10):
        calls(x, S, 5000)
        check_growth(resident_bytes() - before, 1 << 20)


def test_no_growth_over_refused_calls(rng):
    big = np.full(4, 1.7e308)
    before = None
    for round_ in range(2):
        for _ in range(5000):
            for call in (lambda: kelifft.FFT([1.0]), lambda: kelifft.IFFT([[1.0, 1.0]]),
                         lambda: kelifft.IFFT(kelifft.FFT([1.0, 0, 0, 0, 0]), 5)):
                try:
                    call()
                except ValueError:
                    pass
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                kelifft.FFT(big)
        if before is None:
            before = resident_bytes()
    check_growth(resident_bytes() - before, 1 << 20)


def test_large_results_are_given_back(rng):
    x = rng.standard_normal(1 << 18)
    kelifft.FFT(x)
    before = resident_bytes()
    for _ in range(30):
        kelifft.FFT(x)  # 2 MiB a result: 60 MiB if none went back
    check_growth(resident_bytes() - before, 16 << 20)
