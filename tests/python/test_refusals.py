"""Every refusal, with the error a Python programmer expects and the
sentence every kelifft host gives."""

import os
import shutil
import subprocess
import sys
import warnings

import numpy as np
import pytest

import kelifft

# (what, call, error class, words the message holds, the module's status or None)
REFUSALS = {
    "fft_complex": (lambda: kelifft.FFT(np.ones(4) + 1j), TypeError, "dtype complex128", None),
    "fft_object": (lambda: kelifft.FFT(np.array([1.0, None, 2.0])), TypeError, "dtype object", None),
    "fft_strings": (lambda: kelifft.FFT(["1", "2"]), TypeError, "dtype <U1", None),
    "fft_none": (lambda: kelifft.FFT(None), TypeError, "dtype object", None),
    "fft_longdouble": (lambda: kelifft.FFT(np.ones(4, dtype=np.longdouble)), TypeError, "without loss", None),
    "fft_python_complex": (lambda: kelifft.FFT([1, 2j]), TypeError, "complex", None),
    "fft_matrix": (lambda: kelifft.FFT(np.ones((4, 2))), ValueError, "shape (4, 2)", None),
    "fft_column": (lambda: kelifft.FFT(np.ones((4, 1))), ValueError, "one-dimensional", None),
    "fft_scalar": (lambda: kelifft.FFT(3.0), ValueError, "shape ()", None),
    "fft_ragged": (lambda: kelifft.FFT([[1.0], [2.0, 3.0]]), ValueError, "", None),
    "fft_empty": (lambda: kelifft.FFT([]), kelifft.ModuleShapeError, "the argument of FFT has no value (status 2)", 2),
    "fft_one_value": (lambda: kelifft.FFT([5.0]), kelifft.ModuleShapeError, "at least 2 values (status 6)", 6),
    # np.zeros maps its pages only when they are touched, and the length is
    # refused before any value is read.
    "fft_too_long_odd": (lambda: kelifft.FFT(np.zeros((1 << 24) + 1)), ValueError,
                         "FFT takes at most 16777215 values of odd length", None),
    "ifft_vector": (lambda: kelifft.IFFT(np.ones(4)), ValueError, "shape (np, 2)", None),
    "ifft_three_columns": (lambda: kelifft.IFFT(np.ones((4, 3))), ValueError, "shape (4, 3)", None),
    "ifft_three_dimensions": (lambda: kelifft.IFFT(np.ones((2, 2, 2))), ValueError, "shape (2, 2, 2)", None),
    "ifft_complex": (lambda: kelifft.IFFT(np.ones((3, 2)) * 1j), TypeError, "complex", None),
    "ifft_empty": (lambda: kelifft.IFFT(np.zeros((0, 2))), kelifft.ModuleShapeError, "has no value (status 2)", 2),
    "ifft_one_row_imaginary": (lambda: kelifft.IFFT([[5.0, 0.5]]), kelifft.ModuleShapeError,
                               "with one row its imaginary part must be zero (status 6)", 6),
    "ifft_n_float": (lambda: kelifft.IFFT([[1.0, 0.0], [2.0, 0.0]], 2.0), TypeError, "not float", None),
    "ifft_n_bool": (lambda: kelifft.IFFT([[1.0, 0.0], [2.0, 0.0]], True), TypeError, "not bool", None),
    "ifft_n_text": (lambda: kelifft.IFFT([[1.0, 0.0], [2.0, 0.0]], "2"), TypeError, "not str", None),
    "ifft_n_zero": (lambda: kelifft.IFFT([[1.0, 0.0], [2.0, 0.0]], 0), ValueError, "at least 1, not 0", None),
    "ifft_n_negative": (lambda: kelifft.IFFT([[1.0, 0.0], [2.0, 0.0]], -3), ValueError, "not -3", None),
    "ifft_n_huge": (lambda: kelifft.IFFT([[1.0, 0.0], [2.0, 0.0]], 1 << 70), ValueError, "can make", None),
    # An odd signal whose last imaginary part is exactly 0 reads as the even
    # length one shorter: kelhost's exit-4 sentence.
    "ifft_odd_length_lost": (lambda: kelifft.IFFT(kelifft.FFT([1.0, 0, 0, 0, 0]), 5), ValueError,
                             "the spectrum is of a signal of 5 values, but IFFT returned 4: from 3 rows", None),
    "ifft_length_too_short": (lambda: kelifft.IFFT(kelifft.FFT(np.arange(5.0)), 7), ValueError,
                              "signal of 7 values, but IFFT returned 5", None),
    "ifft_too_long_odd": (lambda: _odd_rows(), ValueError, "IFFT makes at most 16777215 values of odd length", None),
}


def _odd_rows():
    # 2^23 + 1 rows whose last imaginary part is nonzero make 2^24 + 1 values.
    S = np.zeros(((1 << 23) + 1, 2))
    S[-1, 1] = 1.0
    return kelifft.IFFT(S)


@pytest.mark.parametrize("call, error, words, status", REFUSALS.values(), ids=REFUSALS.keys())
def test_refusal(call, error, words, status):
    with pytest.raises(error) as caught:
        call()
    assert words in str(caught.value)
    if status is not None:
        assert isinstance(caught.value, ValueError) and caught.value.status == status


def test_even_length_with_a_zero_appended_comes_back():
    y = kelifft.IFFT(kelifft.FFT([1.0, 0, 0, 0, 0, 0]), 6)
    np.testing.assert_allclose(y, [6, 0, 0, 0, 0, 0], atol=1e-13)


# Finite input too large for the fixed arithmetic: the values as the module
# gave them, with the warning.
OVERFLOWS = {
    "fft": (lambda x: kelifft.FFT(x), [1.7e308, 1.7e308, 0.0, 0.0], "FFT of length 4 overflowed"),
    "ifft": (lambda S: kelifft.IFFT(S, 2), [[1.7e308, 0.0], [1.7e308, 0.0]], "IFFT of length 2 overflowed"),
}


@pytest.mark.parametrize("call, given, words", OVERFLOWS.values(), ids=OVERFLOWS.keys())
def test_overflow_warns_and_returns_the_values(call, given, words):
    with pytest.warns(kelifft.OverflowWarning, match=words):
        result = call(np.asarray(given))
    assert not np.isfinite(result).all()
    assert issubclass(kelifft.OverflowWarning, RuntimeWarning)
    with warnings.catch_warnings():
        warnings.simplefilter("error", kelifft.OverflowWarning)
        with pytest.raises(kelifft.OverflowWarning, match="scale the input down"):
            call(np.asarray(given))


@pytest.mark.parametrize("given", [[np.nan, 1.0, 2.0, 3.0], [np.inf, 0.0]], ids=["nan", "inf"])
def test_input_not_finite_gives_no_warning(given):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        S = kelifft.FFT(given)
    assert not np.isfinite(S).all()


def test_missing_module_is_a_module_error(tmp_path):
    # The package copied without its libkelifft.so: importing works, the
    # first call says what is missing, and so does the second.
    package = os.path.dirname(kelifft.__file__)
    copy = tmp_path / "kelifft"
    shutil.copytree(package, copy, ignore=shutil.ignore_patterns("libkelifft.so", "__pycache__"))
    script = ("import kelifft\n"
              "for _ in range(2):\n"
              "    try:\n"
              "        kelifft.FFT([1.0, 2.0])\n"
              "    except kelifft.ModuleError as e:\n"
              "        print(e.status, e)\n")
    env = dict(os.environ, PYTHONPATH=str(tmp_path))
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True)
    lines = out.stdout.splitlines()
    assert len(lines) == 2, out.stdout + out.stderr
    for line in lines:
        assert line.startswith("None cannot load the kelifft module: ")
        assert str(copy / "libkelifft.so") in line


def test_module_error_carries_status_and_sentence():
    e = kelifft.ModuleError("IFFT failed", 300)
    assert e.status == 300 and str(e) == "IFFT failed"
    assert issubclass(kelifft.ModuleShapeError, kelifft.ModuleError)
