#!/usr/bin/env python3
"""Writes the example signals in this folder. Run once; the files are committed.

    python3 examples/make_examples.py
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, header, values, per_line=1, digits=6):
    with open(os.path.join(HERE, name), "w") as out:
        for line in header:
            out.write("# " + line + "\n" if line else "#\n")
        for i in range(0, len(values), per_line):
            out.write(" ".join("%.*g" % (digits, v) for v in values[i:i + per_line]) + "\n")


def two_tones():
    rate, n = 1000.0, 1000
    rng = random.Random(20260514)
    x = [math.sin(2 * math.pi * 50 * j / rate) + 0.5 * math.sin(2 * math.pi * 120 * j / rate)
         + rng.gauss(0.0, 0.5) for j in range(n)]
    write("two_tones.txt", [
        "Two tones in noise: sin(2 pi 50 t) + 0.5 sin(2 pi 120 t) + Gaussian noise",
        "(standard deviation 0.5, fixed seed), sampled at 1000 Hz: 1000 samples,",
        "one second. Even length, not a power of two: the chirp-z method.",
        "",
        "  kelhost fft --rate 1000 examples/two_tones.txt",
        "",
        "Peaks at 50 Hz (magnitude about n/2 * 1 = 500) and 120 Hz (about 250);",
        "the noise stays near sqrt(n) * 0.5, about 16.",
    ], x)


def impulse():
    x = [0.0] * 8
    x[1] = 1.0
    write("impulse.txt", [
        "A unit impulse at sample 1 of 8. Power-of-two length: the radix-4/radix-2 method.",
        "Its spectrum is X[k] = exp(+2 pi i k / 8): magnitude 1 at every",
        "frequency, phase k * pi / 4 (45 degrees more each row).",
    ], x, per_line=8)


def cosine():
    n = 15
    x = [math.cos(2 * math.pi * 2 * j / n) for j in range(n)]
    write("cosine_15.txt", [
        "Two periods of a cosine in 15 samples. Odd length below 100: the direct method.",
        "All of it lands in row 2: re = n/2 = 7.5, im = 0; the other rows are",
        "zero to rounding (about 1e-15).",
    ], x, digits=17)


def sawtooth():
    n, period = 105, 21
    x = [(j % period) / period - 0.5 for j in range(n)]
    write("sawtooth_105.txt", [
        "Five periods of a sawtooth, 21 samples a period, 105 samples.",
        "Odd length of 100 or more: the full-length chirp-z method.",
        "Apart from row 0 (105 times the mean, -2.5) the energy is in rows 5, 10,",
        "15, ... only: the harmonics m = 1, 2, 3, ... of the 21-sample period,",
        "magnitudes falling roughly as 1/m (16.8, 8.5, 5.8, ...).",
    ], x)


def spectrum():
    with open(os.path.join(HERE, "spectrum_1234.txt"), "w") as out:
        out.write("# The half spectrum of 1 2 3 4, one coefficient a line: re im.\n")
        out.write("# kelhost ifft turns it back into n * x = 4 8 12 16.\n")
        out.write("10 0\n-2 -2\n-2 0\n")


if __name__ == "__main__":
    two_tones()
    impulse()
    cosine()
    sawtooth()
    spectrum()
