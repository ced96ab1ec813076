#!/usr/bin/env python3
"""The spectrum of a WAV file, computed by kelifft.FFT and drawn to a PNG.

    python3 examples/wav_spectrum.py speech.wav spectrum.png

Reads the file with soundfile (python3-soundfile), mixes its channels down,
applies a Hann window against leakage, and plots the magnitude in dB below
the strongest frequency up to half the sample rate.
"""

import os
import sys
import unicodedata

import matplotlib

matplotlib.use("Agg")  # a file, no display
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import soundfile  # noqa: E402

import kelifft  # noqa: E402


def plain_title(name):
    # A file name is shown as text only: no control characters, and no "$"
    # that matplotlib would read as the start of a formula.
    shown = "".join(c for c in name if unicodedata.category(c)[0] != "C")
    return shown.replace("\\", "\\\\").replace("$", r"\$")


def spectrum(samples, rate):
    x = samples if samples.ndim == 1 else samples.mean(axis=1)
    x = np.ascontiguousarray(x, dtype=np.float64) * np.hanning(x.size)
    S = kelifft.FFT(x)
    freq = np.arange(S.shape[0]) * rate / x.size
    magnitude = np.hypot(S[:, 0], S[:, 1])
    db = 20 * np.log10(np.maximum(magnitude / magnitude.max(), 1e-12))
    return freq, db


def main(argv):
    if len(argv) != 3:
        print("usage: wav_spectrum.py IN.wav OUT.png", file=sys.stderr)
        return 2
    wav, png = argv[1], argv[2]
    try:
        samples, rate = soundfile.read(wav, dtype="float64", always_2d=False)
        freq, db = spectrum(samples, rate)
    except (RuntimeError, ValueError, kelifft.ModuleError) as e:  # soundfile's errors are RuntimeErrors
        print(f"wav_spectrum.py: {e}", file=sys.stderr)
        return 1
    fig, ax = plt.subplots(figsize=(8, 4), dpi=100)
    ax.plot(freq, db, linewidth=0.6)
    ax.set_xlim(0, rate / 2)
    ax.set_ylim(max(db.min(), -120), 3)
    ax.set_xlabel("frequency (Hz)")
    ax.set_ylabel("magnitude (dB below the peak)")
    ax.set_title(f"{plain_title(os.path.basename(wav))}: {samples.shape[0]} samples at {rate} Hz, kelifft.FFT")
    ax.grid(True, linewidth=0.3)
    fig.tight_layout()
    fig.savefig(png)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
