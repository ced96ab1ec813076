"""Python threads calling the package at once: every result keeps its bits,
and a thread is never given another's result or an error."""

import threading

import numpy as np

import kelifft


def test_threads_get_their_own_results(rng):
    # Lengths of different methods, so that calls of different scratch sizes
    # and result shapes interleave.
    signals = [rng.standard_normal(n) for n in (64, 99, 1000, 1001, 4096, 6, 777, 2048)]
    want = [kelifft.FFT(x) for x in signals]
    back = [kelifft.IFFT(S, x.size) for S, x in zip(want, signals)]
    failures = []
    start = threading.Barrier(4)

    def work(first):
        start.wait()
        try:
            for round_ in range(40):
                i = (first + round_) % len(signals)
                S = kelifft.FFT(signals[i])
                y = kelifft.IFFT(S, signals[i].size)
                if not (np.array_equal(S, want[i]) and np.array_equal(y, back[i])):
                    failures.append((first, round_, i))
        except Exception as e:  # an error in a thread must fail the test, not vanish
            failures.append(repr(e))

    threads = [threading.Thread(target=work, args=(t,)) for t in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []


def test_other_threads_run_during_a_call(rng):
    # The interpreter's lock is let go during the transform: a thread that
    # only counts keeps counting while the main thread transforms.
    x = rng.standard_normal(1 << 20)
    kelifft.FFT(x)  # the first call loads the module
    count = 0
    stop = threading.Event()

    def counter():
        nonlocal count
        while not stop.is_set():
            count += 1

    t = threading.Thread(target=counter)
    t.start()
    try:
        before = count
        for _ in range(3):
            kelifft.FFT(x)
        during = count - before
    finally:
        stop.set()
        t.join()
    assert during > 0
