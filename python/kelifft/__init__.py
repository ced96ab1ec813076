"""FFT and IFFT of the kelifft module for numpy arrays.

``FFT(x)`` takes a one-dimensional array of n >= 2 real values (a list, or
any array numpy converts to float64 without loss) and returns the half
spectrum as a new float64 array of np = n // 2 + 1 rows and 2 columns: row k
holds the real and the imaginary part of

    X[k] = sum over j of x[j] * exp(+2 pi i j k / n),   k = 0 ... n // 2

The exponent is positive and nothing is divided by n; ``to_complex(S)`` gives
numpy's convention, equal to ``numpy.fft.rfft(x)``.

``IFFT(S, n)`` takes such a half spectrum and returns the n real values
``n * x`` as a one-dimensional array. Give n: the module decides the length
from the last row alone (2 np - 1 when its imaginary part is nonzero, 2 np - 2
when it is zero), so a signal of odd length whose last imaginary part is
exactly 0 cannot come back; ``IFFT(S, n)`` then raises ``ValueError`` instead
of returning a shorter signal. ``IFFT(S)`` returns what the module makes.

Errors: ``TypeError`` for values numpy cannot turn into float64 without loss
(complex, object, strings) and for an n that is not an integer;
``ValueError`` for a wrong shape or length (``ModuleShapeError``, also a
``ModuleError``, when it is the module that refuses it); ``ModuleError``,
with ``.status`` and the sentence every kelifft host gives, for any other
status of the module, or (``.status`` None) when the module cannot be
loaded or misbehaves. Finite input too large for the module's fixed
arithmetic gives inf or nan with an ``OverflowWarning``.

A contiguous float64 input is read in place. One call runs at a time in a
process (docs/python.md says why); the interpreter's lock is released
during the call, so other Python threads go on meanwhile.
"""

import numpy as _np

__all__ = ["FFT", "IFFT", "to_complex", "ModuleError", "ModuleShapeError", "OverflowWarning"]


class ModuleError(Exception):
    """The module refused a call (``status``: its status code) or could not
    serve it (``status`` None); the message is the hosts' sentence."""

    def __init__(self, message, status=None):
        super().__init__(message)
        self.status = status


class ModuleShapeError(ModuleError, ValueError):
    """The module refused the argument's shape or length (status 6), or found
    no value in it (status 2)."""


class OverflowWarning(RuntimeWarning):
    """Finite input gave inf or nan: the values are returned as the module
    made them. ``warnings.simplefilter("error", kelifft.OverflowWarning)``
    makes it an error."""


def _as_float64(x, name):
    # Only the conversions numpy calls safe: an integer or a smaller float
    # becomes float64 exactly, a complex or an object does not.
    a = _np.asarray(x)
    if not _np.can_cast(a.dtype, _np.float64, "safe"):
        raise TypeError(f"{name} needs real values that convert to float64 without loss, "
                        f"not values of dtype {a.dtype}")
    a = _np.asarray(a, dtype=_np.float64, order="C")  # keeps the shape, even of a scalar
    # A buffer may hold the values off their alignment; the module reads
    # them as doubles, so they are copied to an aligned array first.
    return a if a.flags.aligned else a.copy()


def to_complex(S):
    """The half spectrum S (np x 2) in numpy's convention: S[:, 0] - 1j * S[:, 1],
    equal to numpy.fft.rfft(x) for S = FFT(x)."""
    S = _np.asarray(S)
    if S.ndim != 2 or S.shape[1] != 2:
        raise ValueError(f"to_complex needs a half spectrum of shape (np, 2), not {S.shape}")
    return S[:, 0] - 1j * S[:, 1]


from kelifft import _kelifft  # noqa: E402  (the classes above must exist first)

_kelifft._bind(_as_float64, ModuleError, ModuleShapeError, OverflowWarning)
FFT = _kelifft.FFT
IFFT = _kelifft.IFFT
