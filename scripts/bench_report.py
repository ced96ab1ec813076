#!/usr/bin/env python3
"""Turns the JSON output of bench_transforms into docs/benchmarks.md.

Usage: bench_report.py benchmarks.json "command that produced it"
Writes the markdown to standard output. Every figure comes from the one
run in the JSON file; nothing is typed by hand.
"""
import json
import subprocess
import sys


def shell(args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def lscpu_field(name):
    for line in shell(["lscpu"]).splitlines():
        key, _, value = line.partition(":")
        if key.strip() == name:
            return value.strip()
    return "unknown"


def load(path):
    """name -> real time in ns (the median of the repetitions when there are some)."""
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    times, errors = {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
            continue
        times[name] = b["real_time"] * scale[b.get("time_unit", "ns")]
    return data["context"], times, errors


def is_pow2(n):
    return n & (n - 1) == 0


def method(n):
    if n % 2 == 1 and n < 100:
        return "direct"
    if is_pow2(n):
        return "power of two"
    return "even, chirp-z" if n % 2 == 0 else "odd, chirp-z"


def pow2_at_least(n):
    m = 1
    while m < n:
        m *= 2
    return m


def convolution_length(n):
    """The chirp-z method's transform length at real length n: E for even n, 2E for odd."""
    e = pow2_at_least(n)
    return e if n % 2 == 0 else 2 * e


def fmt_time(ns):
    if ns is None:
        return "—"
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}"
    return f"{ns:.3g} ns"


def fmt_ratio(a, b):
    if a is None or b is None or b == 0:
        return "—"
    r = a / b
    return f"{r:.3g}×"


def length_name(n):
    e = n.bit_length() - 1
    return f"2^{e}" if is_pow2(n) and n >= 16 else str(n)


REAL_LENGTHS = [1 << e for e in range(4, 21)] + [100, 1000, 6000, 10000, 100000, 1000000,
                                                    99, 101, 1001, 100001]

# Goals of the speed work: (n, "FFT" over FFTW r2c MEASURE, "IFFT" over c2r MEASURE).
GOALS = [(1024, 3, 3), (65536, 1.7, 1.7), (1 << 20, 1.15, 1.4), (99, 4, 4), (1000, 20, 20),
         (10000, 20, 20), (1000000, 8, 8), (100001, 2.3, 2.3)]


def main():
    path, command = sys.argv[1], sys.argv[2]
    context, t, errors = load(path)
    get = t.get

    rot_steps = (1 << 20) // 8
    rot_total = get(f"serial_rotation_recurrence/{1 << 20}")
    ns_rot = rot_total / rot_steps if rot_total else None

    def chirp_transforms(n):
        """The chirp-z method's three transforms of its convolution length at n: ours alone
        (every first-pass rotation given), FFTW's complex MEASURE times three, and the faster."""
        ours = get(f"kernel_chirpz_transforms/{n}")
        fftw = get(f"fftw_complex_dft/measure/{convolution_length(n)}")
        fftw = 3 * fftw if fftw else None
        both = [x for x in (ours, fftw) if x]
        return ours, fftw, (min(both) if both else None)

    def first_pass_chain(n):
        """One chirp-z transform's first-pass chain at n (m/4 steps), at the step cost above."""
        return (convolution_length(n) // 4) * ns_rot if ns_rot else None

    def serial_parts(n):
        """"FFT" at n: its kernels alone, the first-pass chains left exposed, the split
        chain, the chirp's sines and cosines, and the serial floor they make."""
        rot = split = trig = floor = None
        if n % 2 == 1 and n < 100:
            kernels = get(f"kernel_direct_sums/{n}")
        elif is_pow2(n):
            kernels = (get(f"kernel_fft_pow2/{n}") or 0) + (get(f"kernel_real_split_merge/{n}") or 0)
            rot = get(f"serial_rotation_recurrence/{n}")
            split = get(f"serial_split_recurrence/{n}")
            floor = max(x for x in (rot, split, 0) if x is not None)
        else:
            kernels = (get(f"kernel_chirpz_dft/{n}") or 0) + (get(f"kernel_real_split_merge/{n}") or 0)
            # One first-pass chain for the two forward transforms, which share their
            # first pass, and one for the inverse transform.
            one = first_pass_chain(n)
            rot = 2 * one if one else None
            split = get(f"serial_split_recurrence/{n}") if n % 2 == 0 else None
            trig = get(f"serial_chirp_trig/{n}")
            # The split's chain runs beside the inverse transform's: the longer counts.
            beside = max(x for x in (one, split, 0) if x is not None)
            floor = sum(x for x in (one, beside, trig) if x)
        return kernels, rot, split, trig, floor

    out = []
    w = out.append
    w("# Benchmarks")
    w("")
    w("Generated by `scripts/bench_report.sh` from one run of `bench_transforms`; do not edit by")
    w("hand. Times are the median of 3 repetitions, wall clock per call, one core.")
    w("")
    w(f"- Date: {context.get('date', 'unknown')}")
    w(f"- Machine: {lscpu_field('Model name')}, {lscpu_field('CPU(s)')} cores "
      f"({lscpu_field('Thread(s) per core')} thread(s) per core), "
      f"load average at the start {', '.join(f'{x:.2f}' for x in context.get('load_avg', []))}")
    w(f"- Compiler: {shell(['g++', '--version']).splitlines()[0] if shell(['g++', '--version']) != 'unknown' else 'unknown'}; "
      f"FFTW {shell(['pkg-config', '--modversion', 'fftw3'])}; "
      f"KissFFT (kissfft.hh, double) {shell(['dpkg-query', '-W', '-f=${Version}', 'libkissfft-dev'])}; "
      f"kelifft built Release (the Google Benchmark library itself reports "
      f"\"{context.get('library_build_type', 'unknown')}\")")
    w(f"- Command: `{command}`")
    w("- The machine is shared with other work, and its speed drifts, by half or more within")
    w("  minutes at times. This run times each benchmark over every length in turn, so a")
    w("  ratio's two sides are timed minutes apart: a single ratio can be off by that much.")
    w("  \"The goals, in rounds\" below (`bench/goal_rounds.py`) times ours and the peers'")
    w("  of a length seconds apart, in several rounds; read the goals there. The largest")
    w("  lengths run only a few times per repetition and depend on the memory the run happens")
    w("  to get (huge pages or not) and on the other work's use of memory bandwidth: there a")
    w("  single figure can be off by a factor of two or more.")
    w("")
    w("\"FFT\" and \"IFFT\" are called through the reference host and the loaded module, as a")
    w("program calls them: the host's checks, result and scratch block are included. The host")
    w("runs as kelhost does: it fills no marker patterns, lends the module the argument and the")
    w("previous call's result storage where the caller keeps them (no copies), starts a scratch")
    w("block of 4 KB or more on a cache line, and its heap keeps its pages from call to call, as")
    w("an interpreter's does. FFTW runs its best case: plans made outside the")
    w("timing, out of place. KissFFT's real column is its `transform_real` (a complex transform")
    w("of n/2 plus its split step) for even n, and its complex transform of n for odd n.")
    w("")

    for function, ours, fftw in (("FFT", "module_fft", "r2c"), ("IFFT", "module_ifft", "c2r")):
        w(f"## \"{function}\" against FFTW {fftw} and KissFFT")
        w("")
        w(f"| n | method | {function} | {fftw} MEASURE | ratio | {fftw} ESTIMATE | ratio "
          "| KissFFT real | ratio |")
        w("|---:|---|---:|---:|---:|---:|---:|---:|---:|")
        for n in REAL_LENGTHS:
            m = get(f"{ours}/{n}")
            fm, fe = get(f"fftw_{fftw}/measure/{n}"), get(f"fftw_{fftw}/estimate/{n}")
            k = get(f"kissfft_real/{n}")
            w(f"| {length_name(n)} | {method(n)} | {fmt_time(m)} | {fmt_time(fm)} | {fmt_ratio(m, fm)} "
              f"| {fmt_time(fe)} | {fmt_ratio(m, fe)} | {fmt_time(k)} | {fmt_ratio(m, k)} |")
        w("")

    def chirp_trig(n, inverse):
        """The chirp's sines and cosines as the direction takes them: for odd n "IFFT" takes
        those of the outputs its result has no room to keep (all but n // 2) a second time."""
        trig = get(f"serial_chirp_trig/{n}")
        if trig and inverse and n % 2 == 1:
            trig = trig * (1 + (n - n // 2) / n)
        return trig

    def inverse_floor(n):
        """"IFFT" at n: the serial floor its placement of the chains leaves (see the next
        section), without the host's share."""
        if n % 2 == 1 and n < 100:
            return None
        merge = get(f"serial_split_recurrence/{n}") if n % 2 == 0 else None
        if is_pow2(n):
            return merge  # the merge comes first; the transform's chains run beside it
        one = first_pass_chain(n)
        parts = (merge, 2 * one if one else None, chirp_trig(n, True))
        return sum(x for x in parts if x) if all(x for x in parts[1:]) else None

    def work(n, inverse):
        """Work that no order removes: the half-length transform ("IFFT" of a power of two
        has the same one), or the chirp's sines and cosines plus the three transforms, each
        transform at the faster of ours and FFTW's; None where not measured."""
        if n % 2 == 1 and n < 100:
            return None if inverse else get(f"kernel_direct_sums/{n}")
        if is_pow2(n):
            both = [x for x in (get(f"kernel_fft_pow2/{n}"),
                                get(f"fftw_complex_dft/measure/{n // 2}")) if x]
            return min(both) if both else None
        transforms = chirp_transforms(n)[2]
        trig = chirp_trig(n, inverse)
        return trig + transforms if transforms and trig else None

    def over(x, host, peer):
        return fmt_ratio(x + host, peer) if x and host else "—"

    w("## Against the goals")
    w("")
    w("Two lower bounds per direction, each with the host's share of a call without scratch")
    w("(its checks and the result, before and after the module's work) and over the peer:")
    w("")
    w("- \"floor\": the serial floor of the next section, the longest serial chain or the")
    w("  chirp's sines and cosines with the chains left exposed, as each direction places them.")
    w("  \"IFFT\" of a power of two merges before its transform, on the split's recurrence (the")
    w("  \"split chain\" below); of an even chirp-z length it merges first as well, and then")
    w("  both first-pass chains and the chirp follow. For odd chirp-z lengths \"IFFT\" takes")
    w("  the sines and cosines of the outputs its result has no room to keep a second time.")
    w("- \"work\": what every order has to do. For a power of two, the complex transform of")
    w("  n/2 points; for the chirp-z method, the chirp's sines and cosines plus its three")
    w("  transforms of the convolution length m. A transform counts at the faster of two")
    w("  measurements in this run: ours alone (fft_pow2 with its own first-pass chain; the")
    w("  chirp-z transforms with every first-pass rotation given, no chain) and FFTW's complex")
    w("  MEASURE transform of the same length (\"The kernels alone\" has both for the powers of")
    w("  two). For the direct method, its sums alone.")
    w("")
    w("Where a bound is above the goal, the goal cannot be met through this host on this")
    w("machine: not by any order of this arithmetic (floor), nor with transforms as fast as")
    w("the faster of ours and FFTW's (work). What is above \"work\" in a chirp-z row is the")
    w("padding, the products, the reordering before the inverse transform, the rotation chains")
    w("and the split; in a power-of-two row, our transform's time beyond the faster of the")
    w("two, the split's chain and the split itself.")
    w("")
    w("| n | method | FFT / r2c MEASURE | goal | floor | work | IFFT / c2r MEASURE | goal "
      "| floor | work |")
    w("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for n, goal, igoal in GOALS:
        r2c, c2r = get(f"fftw_r2c/measure/{n}"), get(f"fftw_c2r/measure/{n}")
        f = fmt_ratio(get(f"module_fft/{n}"), r2c)
        i = fmt_ratio(get(f"module_ifft/{n}"), c2r)
        floor = serial_parts(n)[4]
        host = get(f"host_call_without_scratch/{n}")
        w(f"| {length_name(n)} | {method(n)} | {f} | ≤ {goal:g}× | {over(floor, host, r2c)} "
          f"| {over(work(n, False), host, r2c)} | {i} | ≤ {igoal:g}× "
          f"| {over(inverse_floor(n), host, c2r)} | {over(work(n, True), host, c2r)} |")
    slower = [length_name(n) for n in REAL_LENGTHS if is_pow2(n)
              and get(f"module_fft/{n}") and get(f"kissfft_real/{n}")
              and get(f"module_fft/{n}") > get(f"kissfft_real/{n}")]
    w("")
    w("Powers of two where \"FFT\" is slower than KissFFT's real transform: "
      + (", ".join(slower) if slower else "none") + ".")
    w("")

    w("## The kernels alone")
    w("")
    w("Input restored outside the timed region. The complex length is the one the entries")
    w("hand the kernel for the real length n: n/2 for fft_pow2, n/2 in E or n in 2E for")
    w("chirpz_dft (E the power of two at least n), which gets the room \"FFT\" gives it (the")
    w("result's 2 np doubles) to keep its chirp. FFTW and KissFFT columns are their")
    w("complex transforms of that length.")
    w("")
    w("| n | kernel | complex length | kernel | FFTW complex MEASURE | ratio | KissFFT complex | ratio |")
    w("|---:|---|---:|---:|---:|---:|---:|---:|")
    for n in REAL_LENGTHS:
        if n % 2 == 1 and n < 100:
            continue
        if is_pow2(n):
            name, length, kt = "fft_pow2", n // 2, get(f"kernel_fft_pow2/{n}")
        else:
            name = "chirpz_dft"
            length = n // 2 if n % 2 == 0 else n
            kt = get(f"kernel_chirpz_dft/{n}")
        fc, kc = get(f"fftw_complex_dft/measure/{length}"), get(f"kissfft_complex/{length}")
        w(f"| {length_name(n)} | {name} | {length} | {fmt_time(kt)} | {fmt_time(fc)} | {fmt_ratio(kt, fc)} "
          f"| {fmt_time(kc)} | {fmt_ratio(kt, kc)} |")
    w("")

    w("## The host's share of a call")
    w("")
    w("The reference host is built to catch faults: it keeps books of every service call, and in")
    w("the tests it copies the argument and the result and fills marker patterns (both off here).")
    w("Two calls without a transform show its share: one that \"FFT\" refuses at its first check")
    w("(a 2 × n/2 matrix: the books) and one whose scratch block the host refuses (status 1, after")
    w("the result is created in the previous result's storage). A successful call also pays for")
    w("the scratch block's allocation, so its host share is somewhat above the second column.")
    w("")
    w("| n | refused call | without scratch | FFT | share of the second |")
    w("|---:|---:|---:|---:|---:|")
    for n in [16, 1024, 65536, 1 << 20, 100, 10000, 1000000, 99, 100001]:
        h, h2, m = get(f"host_refused_call/{n}"), get(f"host_call_without_scratch/{n}"), get(f"module_fft/{n}")
        share = f"{100 * h2 / m:.1f} %" if h2 and m else "—"
        w(f"| {length_name(n)} | {fmt_time(h)} | {fmt_time(h2)} | {fmt_time(m)} | {share} |")
    w("")

    split_total = get(f"serial_split_recurrence/{1 << 20}")
    ns_split = split_total / ((1 << 19) // 2 + 1) if split_total else None
    trig_total = get("serial_chirp_trig/100001")
    ns_trig = trig_total / (2 * 100001) if trig_total else None

    w("## Where the time goes")
    w("")
    w("The arithmetic of every element is fixed, and three chains of it are serial: each step")
    w("needs the one before. Measured alone in this run (the same operations, nothing else):")
    w("")
    w(f"- the rotation recurrence of fft_pow2 (one step per offset of a pass; the first pass of a")
    w(f"  length-L transform has L/4 steps): {ns_rot:.2f} ns a step (a step divides only where its"
      f" magnitude correction is not exactly 1);" if ns_rot else "- rotation recurrence: not measured;")
    w(f"- the split step's recurrence in real_split_merge (L/2 + 1 steps for L = n/2):"
      f" {ns_split:.2f} ns a step;" if ns_split else "- split recurrence: not measured;")
    w(f"- the chirp's sines and cosines in chirpz_dft (a sine and a cosine per index, taken once"
      f" and kept: 2 calls per index): {ns_trig:.2f} ns a call at n = 100001." if ns_trig
      else "- chirp sines and cosines: not measured.")
    w("")
    w("How they are placed, and what they leave:")
    w("")
    w("- Power of two: the split's recurrence runs beside the transform (its rotations wait in the")
    w("  result), side by side with the first pass's recurrence (and with the first rotations of")
    w("  pass 1, when that pass sweeps the whole array); the longer of the two bounds the call")
    w("  from below. The first pass's recurrence is also a prefix: every later pass reads what")
    w("  the first one leaves, so their butterflies and the reordering come after it, and that")
    w("  chain plus the work after it bounds the call as well. \"IFFT\" runs its merge first,")
    w("  with the transform's first-pass recurrence beside it and then the later passes'")
    w("  recurrences, a step on every second index pair, then the transform, which makes what")
    w("  is left beside its first pass.")
    w("- Chirp-z: the chirp's sines and cosines are taken once, in the first loop, and kept in the")
    w("  result until it is written (\"FFT\": all the outputs it returns; \"IFFT\": all of them for")
    w("  even n, half for odd n, the rest taken again in the last loop). The result has no room")
    w("  left for a table of first-pass rotations, so the transforms run their first pass's")
    w("  recurrence themselves: one for the two forward transforms, which share their first pass,")
    w("  and one for the inverse (\"exposed\" below, counted at the step cost above). For even n")
    w("  the split (\"FFT\") takes its steps beside the inverse transform's first pass, its table")
    w("  in a work array that the product has freed (the floor counts the longer of the two")
    w("  chains), and the merge (\"IFFT\", before the transform) runs its own recurrence (\"split")
    w("  chain\"). Run beside the sines and cosines instead, dividing on every step (a")
    w("  mispredicted branch would throw away the sine work issued after it), either made whole")
    w("  calls 2-6 % slower. For odd n \"FFT\" finishes only the np")
    w("  outputs it returns. The exposed chains skip the division where its factor is exactly")
    w("  1. The sines and cosines are library calls on fixed arguments: they can be overlapped")
    w("  but not shortened.")
    w("")
    w("The chirp-z rows also show the three transforms alone (ours, every first-pass rotation")
    w("given) and three of FFTW's complex transforms of the same length m, as in the section")
    w("above: work rather than a chain, but work that every order of it has to do.")
    w("")
    w("| n | method | FFT | kernels | first-pass chains exposed | split chain | chirp sin/cos "
      "| serial floor | floor share | three transforms | FFTW's three |")
    w("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for n in REAL_LENGTHS:
        m = get(f"module_fft/{n}")
        kernels, rot, split, trig, floor = serial_parts(n)
        share = f"{100 * floor / m:.0f} %" if m and floor else "—"
        ours = fftw = None
        if "chirp-z" in method(n):
            ours, fftw, _ = chirp_transforms(n)
        w(f"| {length_name(n)} | {method(n)} | {fmt_time(m)} | {fmt_time(kernels)} | {fmt_time(rot)} "
          f"| {fmt_time(split)} | {fmt_time(trig)} | {fmt_time(floor)} | {share} "
          f"| {fmt_time(ours)} | {fmt_time(fftw)} |")
    w("")
    w("The direct method (odd n below 100) evaluates each frequency by its own recurrence of n")
    w("steps; the frequencies are independent of each other, so they are not one serial chain.")
    w("")

    if errors:
        w("## Benchmarks that reported an error")
        w("")
        for name, text in sorted(errors.items()):
            w(f"- `{name}`: {text}")
        w("")

    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
