#!/usr/bin/env python3
"""The goal rows of docs/benchmarks.md, measured in several rounds.

Usage: bench/goal_rounds.py [rounds] [core]   (default: 5 rounds, about 12 minutes; the last core)
Needs the bench build (cmake --preset bench && cmake --build --preset bench).

A round runs bench_transforms once per length: the goal lengths' "FFT" and
"IFFT" with FFTW's MEASURE plans, and the short powers of two with KissFFT's
real transform. On a shared machine the speed of the whole machine drifts by
half or more within minutes; the report times each benchmark in turn over
every length, so that ours and a peer's of one length are timed minutes
apart. Here they are timed seconds apart, and the rounds' median and spread
say how far a ratio can be trusted. (Google Benchmark's random interleaving
would pair them too, but each repetition then starts cold: the longest
transforms fault in their pages again.) Prints a markdown section for
docs/benchmarks.md.
"""
import os
import statistics
import subprocess
import sys
import tempfile
from datetime import datetime, timezone

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import bench_report  # noqa: E402  (GOALS, load and the formatting, written once there)

BINARY = os.path.join(ROOT, "build", "bench", "bench", "bench_transforms")
KISS_LENGTHS = [1 << e for e in range(4, 9)]


def runs_of_a_round():
    """The benchmark names of each run of a round: one run per length."""
    out = {}
    for n, _, _ in bench_report.GOALS:
        out[n] = [f"module_fft/{n}", f"module_ifft/{n}", f"fftw_r2c/measure/{n}",
                  f"fftw_c2r/measure/{n}"]
    for n in KISS_LENGTHS:
        out.setdefault(n, []).extend([f"module_fft/{n}", f"module_ifft/{n}",
                                      f"kissfft_real/{n}"])
    return [sorted(set(names)) for names in out.values()]


def one_round(core, path):
    times = {}
    for names in runs_of_a_round():
        pattern = "^(" + "|".join(names) + ")$"
        subprocess.run(["taskset", "-c", str(core), BINARY, f"--benchmark_filter={pattern}",
                        "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true",
                        "--benchmark_min_time=0.3", "--benchmark_format=json",
                        f"--benchmark_out={path}"], check=True, stdout=subprocess.DEVNULL)
        times.update(bench_report.load(path)[1])
    return times


def spread(ratios):
    """median (lowest-highest) of the rounds' ratios."""
    if not ratios:
        return "—"
    return (f"{statistics.median(ratios):.3g}× ({min(ratios):.3g}-{max(ratios):.3g})")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    core = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() - 1
    load_start = os.getloadavg()
    runs = []
    with tempfile.TemporaryDirectory() as tmp:
        for r in range(rounds):
            runs.append(one_round(core, os.path.join(tmp, f"round{r}.json")))

    def ratios(ours, theirs):
        return [t[ours] / t[theirs] for t in runs if t.get(ours) and t.get(theirs)]

    w = print
    w("## The goals, in rounds")
    w("")
    w("Not part of the generated report above: `bench/goal_rounds.py` writes this section. A")
    w("round runs `bench_transforms` once per length, so that ours and the peer's are timed")
    w("seconds apart (the report above times them minutes apart, while the machine's speed")
    w("drifts); each time is the median of 3 repetitions, as above. A cell is the median of")
    w("the rounds' ratios and, in brackets, the lowest and the highest.")
    w("")
    stamp = datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    w(f"- {rounds} rounds on core {core}, {stamp}; load average at the start "
      + ", ".join(f"{x:.2f}" for x in load_start) + ", at the end "
      + ", ".join(f"{x:.2f}" for x in os.getloadavg()) + ".")
    w("")
    w("| n | \"FFT\" / r2c MEASURE | goal | \"IFFT\" / c2r MEASURE | goal |")
    w("|---:|---:|---:|---:|---:|")
    for n, goal, igoal in bench_report.GOALS:
        f = ratios(f"module_fft/{n}", f"fftw_r2c/measure/{n}")
        i = ratios(f"module_ifft/{n}", f"fftw_c2r/measure/{n}")
        w(f"| {bench_report.length_name(n)} | {spread(f)} | ≤ {goal:g}× | {spread(i)} "
          f"| ≤ {igoal:g}× |")
    w("")
    w("| n | \"FFT\" / KissFFT real | \"IFFT\" / KissFFT real |")
    w("|---:|---:|---:|")
    for n in KISS_LENGTHS:
        f = ratios(f"module_fft/{n}", f"kissfft_real/{n}")
        i = ratios(f"module_ifft/{n}", f"kissfft_real/{n}")
        w(f"| {bench_report.length_name(n)} | {spread(f)} | {spread(i)} |")


if __name__ == "__main__":
    main()
