"""The real FFT and the power spectrum (the library's spectrum)."""

from __future__ import annotations

import numpy as np
import numpy.typing as npt

from . import _arrays, _native
from ._calls import in_place, transform_copy, transform_slices, worker_count
from ._library import library
from ._non_finite import Screen, fast_check_positional


def real_fft(
    data: npt.ArrayLike,
    axis: int = -1,
    *,
    out: npt.NDArray[np.float64] | None = None,
    workers: int | None = None,
    nan_policy: str = "raise",
) -> npt.NDArray[np.float64]:
    """Forward, unnormalised split-radix FFT of 2^m real values, in the packed half-spectrum layout.

    Parameters
    ----------
    data : array_like
        Real numbers, 2^m of them along `axis`; fewer than two are returned as they are.
    axis : int, optional
        The axis along which each transform runs; default the last.
    out : ndarray, optional
        A writeable, C-contiguous float64 array of the data's shape (it may be `data` itself) that
        receives the result; by default a new array is returned.
    workers : int, optional
        Threads for the slices of a batch (``-1``: one per CPU); default 1.

    nan_policy : {"raise", "propagate"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, over whose every bin it spreads.
        ``"omit"`` is refused (ValueError): a transform depends on the samples' positions.
    Returns
    -------
    ndarray
        N real values along the axis: Re X0, Re X1, ..., Re X(N/2), Im X(N/2-1), ..., Im X1.
        ``numpy.fft.rfft`` gives the same numbers as N/2 + 1 complex values (to rounding).

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` when the length is not a power of two; that block of `out` then
        holds its data as given.
    TypeError, ValueError
        For arrays no entry point takes, 2^31 values or more along the axis, or an unfit `out`.

    See Also
    --------
    power_spectrum : the normalised powers of the same transform.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.real_fft([1.0, 2.0, 3.0, 4.0])
    array([10., -2., -2.,  2.])
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check_positional(nan_policy)
    if fast is not None and check is not None:
        result = fast.real_fft(data, axis, out, check)
        if result is not None:
            return result  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, np.ndim(data), "real_fft", positional=True)
    source = _arrays.batch_source(data, out, axis, _arrays.INT32_COUNT)
    if source is not None:
        result = transform_copy("nTOLVUX100_realFFT", source, None, workers, screen)
        if result is not None:
            return result  # type: ignore[no-any-return]
    work, fill, index = _arrays.transformed(data, out, "data", axis, _arrays.INT32_COUNT)
    n = work.shape[-1]
    # The base-2 logarithm of a power of two; any other length is refused by the library.
    m = n.bit_length() - 1 if n else 0
    if work.ndim == 1 and fill is None:
        screen.block(work)
        in_place(library.nTOLVUX100_realFFT, "nTOLVUX100_realFFT", work, n, m)
        return work
    transform_slices(library.nTOLVUX100_realFFT, "nTOLVUX100_realFFT", work, (m,), workers, None, screen)
    return _arrays.finished(work, fill, index)


def power_spectrum(
    data: npt.ArrayLike,
    axis: int = -1,
    *,
    out: npt.NDArray[np.float64] | None = None,
    workers: int | None = None,
    nan_policy: str = "raise",
) -> npt.NDArray[np.float64]:
    """Normalised two-sided power spectrum |Xk|^2 / N^2 of 2^m real values (or of a single one).

    Parameters
    ----------
    data : array_like
        Real numbers, 2^m of them along `axis`.
    axis : int, optional
        The axis along which each spectrum runs; default the last.
    out : ndarray, optional
        Receives the result, as for `real_fft`.
    workers : int, optional
        Threads for the slices of a batch, as for `real_fft`.

    nan_policy : {"raise", "propagate"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, over whose every bin it spreads.
        ``"omit"`` is refused (ValueError): a transform depends on the samples' positions.
    Returns
    -------
    ndarray
        N powers along the axis, bin k holding |Xk|^2 / N^2; bins k and N - k are equal. The
        reference of a dB scale taken from them is a full-scale value of 1 squared.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` for an empty block or a length that is not a power of two.
    TypeError, ValueError
        As for `real_fft`.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.power_spectrum([1.0, 2.0, 3.0, 4.0])
    array([6.25, 0.5 , 0.25, 0.5 ])
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check_positional(nan_policy)
    if fast is not None and check is not None:
        result = fast.power_spectrum(data, axis, out, check)
        if result is not None:
            return result  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, np.ndim(data), "power_spectrum", positional=True)
    source = _arrays.batch_source(data, out, axis, _arrays.INT32_COUNT)
    if source is not None:
        result = transform_copy("nTOLVUX100_computeSpectrum", source, None, workers, screen)
        if result is not None:
            return result  # type: ignore[no-any-return]
    work, fill, index = _arrays.transformed(data, out, "data", axis, _arrays.INT32_COUNT)
    if work.ndim == 1 and fill is None:
        screen.block(work)
        in_place(library.nTOLVUX100_computeSpectrum, "nTOLVUX100_computeSpectrum", work, len(work))
        return work
    transform_slices(library.nTOLVUX100_computeSpectrum, "nTOLVUX100_computeSpectrum", work, (), workers, None, screen)
    return _arrays.finished(work, fill, index)
