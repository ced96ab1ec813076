"""The example script: a WAV in, a PNG of its spectrum out. Run in this
process (matplotlib takes seconds to import), through its main()."""

import os
import runpy
import types

import numpy as np
import pytest
import soundfile

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "wav_spectrum.py")


@pytest.fixture(scope="module")
def example():
    # Its definitions, without running it as a script.
    return types.SimpleNamespace(**runpy.run_path(EXAMPLE, run_name="wav_spectrum"))


def test_wav_to_png(example, tmp_path):
    rate = 8000
    t = np.arange(rate // 2) / rate
    wav = tmp_path / "two tones $x$ \x1b[31m.wav"  # a name matplotlib must show as plain text
    soundfile.write(wav, np.column_stack([np.sin(2 * np.pi * 440 * t), 0.5 * np.sin(2 * np.pi * 1000 * t)]), rate)
    png = tmp_path / "spectrum.png"
    assert example.main(["wav_spectrum.py", str(wav), str(png)]) == 0
    with open(png, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"


@pytest.mark.parametrize("content", [b"", b"RIFF not really a wav"], ids=["empty", "not_wav"])
def test_bad_wav_is_a_message(example, tmp_path, capsys, content):
    wav = tmp_path / "bad.wav"
    wav.write_bytes(content)
    assert example.main(["wav_spectrum.py", str(wav), str(tmp_path / "x.png")]) == 1
    assert capsys.readouterr().err.startswith("wav_spectrum.py: ")
    assert not (tmp_path / "x.png").exists()


def test_plain_title_shows_no_formula_or_control(example):
    assert example.plain_title("a$b$\x1b[0m\\c") == "a\\$b\\$[0m\\\\c"


def test_spectrum_peaks_at_the_tones(example):
    # The two strongest bins are the two tones, the second 6 dB below the first.
    rate = 8000
    t = np.arange(rate) / rate
    freq, db = example.spectrum(np.sin(2 * np.pi * 440 * t) + 0.5 * np.sin(2 * np.pi * 1250 * t), rate)
    assert freq[np.argmax(db)] == 440.0
    upper = freq > 800
    assert freq[upper][np.argmax(db[upper])] == 1250.0
    assert abs(db[upper].max() + 20 * np.log10(2)) < 0.1
