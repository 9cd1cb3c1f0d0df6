"""The real FFT and the power spectrum (the library's spectrum)."""

from . import _arrays
from ._status import call


def real_fft(data, out=None):
    """Forward, unnormalised FFT of 2^m real values in the packed half-spectrum layout.

    The result holds Re X0, Re X1, ..., Re X(N/2), Im X(N/2-1), ..., Im X1. Fewer than two values are
    returned as they are. Returns a new array, or `out` holding the result (see cosine_window).
    """
    values = _arrays.transformed(data, out, "data", _arrays.INT32_COUNT)
    # The base-2 logarithm of a power of two; any other count is refused by the library.
    m = max(values.size.bit_length() - 1, 0)
    call("nTOLVUX100_realFFT", values, values.size, m)
    return values


def power_spectrum(data, out=None):
    """Normalised two-sided power spectrum |Xk|^2 / N^2 of 2^m real values (or of a single one)."""
    values = _arrays.transformed(data, out, "data", _arrays.INT32_COUNT)
    call("nTOLVUX100_computeSpectrum", values, values.size)
    return values
