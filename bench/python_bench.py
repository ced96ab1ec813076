#!/usr/bin/env python3
"""The Python package's goals, one run (bench/python_bench.sh starts it):

  kelifft.FFT of 8 values per call over numpy.fft.rfft of 8;
  kelifft.FFT of 10^6 values over the module alone behind the reference
  host (its time in ms is the first argument, measured by bench_transforms);
  64 signals of 2^16 points on 1, 2 and 4 Python threads.

Each time is the best of 7 loops, per call. Prints a Markdown table.
Usage: python_bench.py MODULE_MS CORE THREAD_CPUS
  CORE: the core of the single-thread part; THREAD_CPUS: the cores the
  thread part may use (e.g. 4-7).
"""

import concurrent.futures
import os
import sys
import time
import timeit

import numpy as np

import kelifft


def best(statement, number, repeat=7):
    return min(timeit.repeat(statement, number=number, repeat=repeat)) / number


def duration(seconds):
    return f"{seconds * 1e6:.2f} µs" if seconds < 1e-3 else f"{seconds * 1e3:.2f} ms"


def cpus(text):
    chosen = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        chosen.update(range(int(first), int(last or first) + 1))
    return chosen


def threads_time(signals, count):
    with concurrent.futures.ThreadPoolExecutor(max_workers=count) as pool:
        list(pool.map(kelifft.FFT, signals))  # threads started, module loaded, pages kept
        runs = []
        for _ in range(7):
            start = time.perf_counter()
            list(pool.map(kelifft.FFT, signals))
            runs.append(time.perf_counter() - start)
    return min(runs)


def main(argv):
    module_seconds = float(argv[1]) / 1e3
    core = int(argv[2])
    thread_cpus = cpus(argv[3])
    os.sched_setaffinity(0, {core})
    rng = np.random.default_rng(1)
    rows = []

    x8 = rng.standard_normal(8)
    ours = best(lambda: kelifft.FFT(x8), 20000)
    theirs = best(lambda: np.fft.rfft(x8), 20000)
    rows.append(("`kelifft.FFT` of 8 values, per call, over `numpy.fft.rfft` of 8", ours, theirs, "≤ 1.5×"))

    x6 = rng.standard_normal(1000000)
    ours = best(lambda: kelifft.FFT(x6), 3)
    rows.append(("`kelifft.FFT` of 10^6 values over the module alone behind the reference host",
                 ours, module_seconds, "≤ 1.1×"))

    signals = [rng.standard_normal(1 << 16) for _ in range(64)]
    os.sched_setaffinity(0, thread_cpus)
    one = threads_time(signals, 1)
    for count in (2, 4):
        many = threads_time(signals, count)
        goal = "≥ 3× where calls may run at once (here they may not: report)" if count == 4 else "report"
        rows.append((f"64 signals of 2^16 on 1 thread over {count} threads (speed-up)", one, many, goal))

    print("| what | kelifft | reference | ratio | goal |\n|---|---:|---:|---:|---:|")
    for what, a, b, goal in rows:
        print(f"| {what} | {duration(a)} | {duration(b)} | {a / b:.2f}× | {goal} |")
    load = open("/proc/loadavg").read().split()[:3]
    print(f"\nPython {sys.version.split()[0]}, numpy {np.__version__}; single thread on core {core}, "
          f"threads on cores {argv[3]}; load average at the end {' '.join(load)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
