"""FFT and IFFT against numpy.fft over lengths of every method of the module,
and the round trip."""

import numpy as np
import pytest

import kelifft

# Lengths of every method: direct (odd below 100), power of two, even
# chirp-z, odd chirp-z (from 100 on), and the smallest ones.
LENGTHS = {
    "two": 2, "three": 3, "direct_7": 7, "direct_99": 99,
    "pow2_8": 8, "pow2_1024": 1024, "pow2_65536": 65536,
    "even_6": 6, "even_100": 100, "even_1234": 1234, "even_100000": 100000,
    "odd_101": 101, "odd_1001": 1001, "odd_99999": 99999,
}


def bound(n):
    # The module's error grows about linearly with n for the direct and
    # chirp-z methods and like log2(n) for powers of two; a wrong sign,
    # twiddle or index gives an error of order 1.
    return 8 * np.finfo(float).eps * (n + 64)


def relative(a, b):
    return np.linalg.norm(a - b) / np.linalg.norm(b)


@pytest.mark.parametrize("n", LENGTHS.values(), ids=LENGTHS.keys())
def test_fft_matches_numpy_rfft(n, rng):
    x = rng.standard_normal(n)
    S = kelifft.FFT(x)
    assert S.shape == (n // 2 + 1, 2) and S.dtype == np.float64
    assert relative(kelifft.to_complex(S), np.fft.rfft(x)) < bound(n)
    # DC, and for even n the Nyquist frequency, are real
    assert S[0, 1] == 0.0
    if n % 2 == 0:
        assert S[-1, 1] == 0.0


@pytest.mark.parametrize("n", LENGTHS.values(), ids=LENGTHS.keys())
def test_ifft_matches_numpy_irfft(n, rng):
    np_rows = n // 2 + 1
    z = rng.standard_normal(np_rows) + 1j * rng.standard_normal(np_rows)
    z[0] = z[0].real
    if n % 2 == 0:
        z[-1] = z[-1].real
    else:
        z[-1] = complex(z[-1].real, 0.5)  # the length is told by a nonzero last imaginary part
    S = np.column_stack([z.real, -z.imag])
    want = n * np.fft.irfft(z, n)
    y = kelifft.IFFT(S, n)
    assert y.shape == (n,) and y.dtype == np.float64
    assert relative(y, want) < 2 * bound(n)


@pytest.mark.parametrize("n", LENGTHS.values(), ids=LENGTHS.keys())
def test_round_trip_gives_n_times_x(n, rng):
    x = rng.standard_normal(n)
    S = kelifft.FFT(x)
    if n % 2 == 1 and S[-1, 1] == 0.0:
        pytest.skip("the last imaginary part is exactly 0: the odd length cannot be told")
    y = kelifft.IFFT(S, n)
    assert relative(y, n * x) < 2 * bound(n)
    assert np.array_equal(kelifft.IFFT(S), y), "IFFT(S) and IFFT(S, n) differ"


def test_row_order_and_sign():
    # Row k holds X[k] = sum x[j] exp(+2 pi i j k / n): real part, then imaginary part.
    np.testing.assert_allclose(kelifft.FFT([1.0, 2.0, 3.0, 4.0]), [[10, 0], [-2, -2], [-2, 0]], atol=1e-14)
    np.testing.assert_allclose(kelifft.FFT([0.0, 1.0, 0.0]), [[1, 0], [-0.5, np.sqrt(3) / 2]], atol=1e-14)
    np.testing.assert_allclose(kelifft.IFFT([[10, 0], [-2, -2], [-2, 0]], 4), [4, 8, 12, 16], atol=1e-13)
    np.testing.assert_allclose(kelifft.IFFT([[5.0, 0.0]]), [5.0])


def unaligned(x):
    # Float64 values one byte off their alignment, as a buffer can hold them.
    a = np.ndarray(x.shape, dtype=np.float64, buffer=bytearray(x.nbytes + 1), offset=1)
    a[...] = x
    return a


# Every way of giving the same values: each must give the bits of the
# contiguous float64 array.
INPUTS = {
    "list": lambda x: list(x),
    "tuple": lambda x: tuple(x),
    "strided_view": lambda x: np.repeat(x, 2)[::2],
    "reversed_view": lambda x: x[::-1].copy()[::-1],
    "big_endian": lambda x: x.astype(">f8"),
    "float32_exact": lambda x: x.astype(np.float32).astype(np.float64).astype(np.float32),
    "int32": lambda x: np.round(x * 1000).astype(np.int32),
    "read_only": lambda x: np.frombuffer(x.tobytes(), dtype=np.float64),
    "unaligned": unaligned,
}


@pytest.mark.parametrize("make", INPUTS.values(), ids=INPUTS.keys())
def test_other_inputs_give_the_bits_of_float64(make, rng):
    x = rng.standard_normal(77)
    given = make(x)
    as_float = np.asarray(given, dtype=np.float64)
    assert np.array_equal(kelifft.FFT(given), kelifft.FFT(np.ascontiguousarray(as_float)))


def test_spectrum_views_give_the_bits_of_float64(rng):
    S = kelifft.FFT(rng.standard_normal(64))
    want = kelifft.IFFT(S, 64)
    for given in (np.asfortranarray(S), np.hstack([S, S])[:, :2], S.tolist(), unaligned(S)):
        assert np.array_equal(kelifft.IFFT(given, 64), want)


def test_input_is_not_changed(rng):
    x = rng.standard_normal(1001)
    kept = x.copy()
    S = kelifft.FFT(x)
    S_kept = S.copy()
    kelifft.IFFT(S, 1001)
    assert np.array_equal(x, kept) and np.array_equal(S, S_kept)


def test_result_is_a_new_array_each_call(rng):
    x = rng.standard_normal(16)
    a, b = kelifft.FFT(x), kelifft.FFT(x)
    assert not np.shares_memory(a, b) and not np.shares_memory(a, x)
    assert a.flags.owndata or a.base is not None
    a[:] = 0
    assert np.array_equal(b, kelifft.FFT(x))


def test_to_complex_refuses_other_shapes():
    with pytest.raises(ValueError):
        kelifft.to_complex(np.zeros(4))
