"""Cosine-sum windows and the DC and AC levels through the Hanning window (the library's windows)."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Generic, NamedTuple, Sequence, overload

import numpy as np
import numpy.typing as npt

from . import _arrays, _native
from ._calls import (
    Rows, address, cells, count, in_place, one_result, reduce_slices, run, transform_copy, transform_slices, worker_count,
)
from ._library import library
from ._non_finite import Screen, fast_check_positional
from .statistics import Level, _reduce


def cosine_window(
    samples: npt.ArrayLike,
    coefficients: npt.ArrayLike,
    axis: int = -1,
    *,
    out: npt.NDArray[np.float64] | None = None,
    workers: int | None = None,
    nan_policy: str = "raise",
) -> npt.NDArray[np.float64]:
    """The samples multiplied by the periodic cosine-sum window of `coefficients` a0, a1, ...

    Sample i of N is multiplied by a0 - a1 cos(2 pi i / N) + a2 cos(4 pi i / N) - ..., the cosines
    produced by a trigonometric recurrence.

    Parameters
    ----------
    samples : array_like
        Real numbers, one window per 1-D slice along `axis`.
    coefficients : array_like
        The terms a0, a1, ... of the window, at least one.
    axis : int, optional
        The axis along which the window runs; default the last.
    out : ndarray, optional
        A writeable, C-contiguous float64 array of the samples' shape (it may be `samples` itself)
        that receives the result; by default a new array is returned.
    workers : int, optional
        Threads for the slices of a batch (``-1``: one per CPU); default 1.

    nan_policy : {"raise", "propagate"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, whose products with it are then NaN.
        ``"omit"`` is refused (ValueError): the window weighs each sample by its position.
    Returns
    -------
    ndarray
        The windowed samples (`out` when given).

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` for an empty block or no coefficients; that block of `out` then holds
        its samples as given.
    TypeError, ValueError
        For arrays no entry point takes, 2^31 samples or more along the axis, or an unfit `out`.

    Notes
    -----
    The window is periodic (``sym=False`` in scipy's terms): with 0.5, 0.5 it is
    ``scipy.signal.get_window('hann', N)``, not ``numpy.hanning(N)``, which is symmetric.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> tolvuxu.cosine_window(np.ones(4), [0.5, 0.5])
    array([0. , 0.5, 1. , 0.5])
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check_positional(nan_policy)
    if fast is not None and check is not None:
        result = fast.cosine_window(samples, coefficients, axis, out, check)
        if result is not None:
            return result  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, np.ndim(samples), "cosine_window", positional=True)
    source = _arrays.batch_source(samples, out, axis, _arrays.INT32_COUNT) if fast is not None else None
    if source is None:
        work, fill, index = _arrays.transformed(samples, out, "samples", axis, _arrays.INT32_COUNT)
    terms = _arrays.along(coefficients, "coefficients", -1, _arrays.INT32_COUNT)
    if terms.ndim != 1:
        raise ValueError(f"coefficients must be one-dimensional, not of shape {terms.shape}")
    if source is not None:
        return transform_copy("nTOLVUX100_genCosWin", source, terms, workers, screen)  # type: ignore[no-any-return]
    if work.ndim == 1 and fill is None:
        screen.block(work)
        in_place(library.nTOLVUX100_genCosWin, "nTOLVUX100_genCosWin", work, len(work), address(terms), len(terms))
        return work
    transform_slices(
        library.nTOLVUX100_genCosWin, "nTOLVUX100_genCosWin", work, (address(terms), terms.shape[0]), workers, terms,
        screen,
    )
    return _arrays.finished(work, fill, index)


def hanning(
    samples: npt.ArrayLike,
    axis: int = -1,
    *,
    out: npt.NDArray[np.float64] | None = None,
    workers: int | None = None,
    nan_policy: str = "raise",
) -> npt.NDArray[np.float64]:
    """The samples multiplied by the periodic Hanning window 0.5 - 0.5 cos(2 pi i / N).

    Parameters
    ----------
    samples : array_like
        Real numbers, one window per 1-D slice along `axis`.
    axis : int, optional
        The axis along which the window runs; default the last.
    out : ndarray, optional
        Receives the result, as for `cosine_window`.
    workers : int, optional
        Threads for the slices of a batch, as for `cosine_window`.

    nan_policy : {"raise", "propagate"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, whose products with it are then NaN.
        ``"omit"`` is refused (ValueError): the window weighs each sample by its position.
    Returns
    -------
    ndarray
        The windowed samples (`out` when given).

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` for an empty block.
    TypeError, ValueError
        As for `cosine_window`.

    See Also
    --------
    scipy.signal.get_window : ``get_window('hann', N)`` is this window; ``numpy.hanning(N)`` is the
        symmetric one, which differs.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> tolvuxu.hanning(np.ones(8))
    array([0.        , 0.14644661, 0.5       , 0.85355339, 1.        ,
           0.85355339, 0.5       , 0.14644661])
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check_positional(nan_policy)
    if fast is not None and check is not None:
        result = fast.hanning(samples, axis, out, check)
        if result is not None:
            return result  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, np.ndim(samples), "hanning", positional=True)
    source = _arrays.batch_source(samples, out, axis, _arrays.INT32_COUNT)
    if source is not None:
        result = transform_copy("nTOLVUX100_hanning", source, None, workers, screen)
        if result is not None:
            return result  # type: ignore[no-any-return]
    work, fill, index = _arrays.transformed(samples, out, "samples", axis, _arrays.INT32_COUNT)
    if work.ndim == 1 and fill is None:
        screen.block(work)
        in_place(library.nTOLVUX100_hanning, "nTOLVUX100_hanning", work, len(work))
        return work
    transform_slices(library.nTOLVUX100_hanning, "nTOLVUX100_hanning", work, (), workers, None, screen)
    return _arrays.finished(work, fill, index)


@overload
def estimate_dc(samples: Sequence[float], axis: int | None = ..., *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def estimate_dc(samples: npt.ArrayLike, axis: None, *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def estimate_dc(samples: npt.ArrayLike, axis: int = ..., *, workers: int | None = ..., nan_policy: str = ...) -> Any: ...


def estimate_dc(
    samples: npt.ArrayLike, axis: int | None = -1, *, workers: int | None = None, nan_policy: str = "raise"
) -> Any:
    """DC level through the Hanning window: twice the mean of the windowed samples.

    Parameters
    ----------
    samples : array_like
        Real numbers; they are not changed.
    axis : int or None, optional
        The axis along which each level is taken; default the last;
        None takes the flattened array as one block, as numpy does.
    workers : int, optional
        Threads for the slices of a batch, as for `cosine_window`.

    nan_policy : {"raise", "propagate"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, whose level is then NaN.
        ``"omit"`` is refused (ValueError): the window weighs each sample by its position.
    Returns
    -------
    float or ndarray
        The level of a 1-D block, or a float64 array of the other axes' shape.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` for an empty block.
    TypeError, ValueError
        For arrays no entry point takes, or 2^31 samples or more along the axis (the window's count
        is a signed 32-bit one).

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> tolvuxu.estimate_dc(np.full(16, 2.5))
    2.5
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check_positional(nan_policy)
    if fast is not None and check is not None:
        result = fast.estimate_dc(samples, axis, check)
        if result is not None:
            return result
    screen = Screen(nan_policy, axis, np.ndim(samples), "estimate_dc", positional=True)
    values = _arrays.along(samples, "samples", axis, _arrays.INT32_COUNT)
    if values.ndim == 1:
        screen.block(values)
        return one_result(library.nTOLVUX100_estimateDC, "nTOLVUX100_estimateDC", values, len(values))
    return _reduce(library.nTOLVUX100_estimateDC, "nTOLVUX100_estimateDC", values, (), workers, None, screen)


if TYPE_CHECKING:
    # Generic for type checkers alone, as StateLevels is.
    class ACDC(NamedTuple, Generic[Level]):
        ac: Level
        dc: Level

else:

    class ACDC(NamedTuple):
        """The AC (RMS of the varying part) and DC levels of a block, arrays for a batch."""

        ac: Any
        dc: Any


_native.result_type("estimate_acdc", ACDC)


@overload
def estimate_acdc(samples: Sequence[float], axis: int | None = ..., *, workers: int | None = ..., nan_policy: str = ...) -> ACDC[float]: ...
@overload
def estimate_acdc(samples: npt.ArrayLike, axis: None, *, workers: int | None = ..., nan_policy: str = ...) -> ACDC[float]: ...
@overload
def estimate_acdc(samples: npt.ArrayLike, axis: int = ..., *, workers: int | None = ..., nan_policy: str = ...) -> ACDC[Any]: ...


def estimate_acdc(
    samples: npt.ArrayLike, axis: int | None = -1, *, workers: int | None = None, nan_policy: str = "raise"
) -> ACDC[Any]:
    """AC (RMS) and DC levels through the Hanning window.

    The DC level is that of `estimate_dc`; the AC level is the population deviation of the windowed,
    DC-free samples rescaled by the window's mean square 0.375.

    Parameters
    ----------
    samples : array_like
        Real numbers; they are not changed.
    axis : int or None, optional
        The axis along which each pair is taken; default the last;
        None takes the flattened array as one block, as numpy does.
    workers : int, optional
        Threads for the slices of a batch, as for `cosine_window`.

    nan_policy : {"raise", "propagate"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, whose levels are then NaN.
        ``"omit"`` is refused (ValueError): the window weighs each sample by its position.
    Returns
    -------
    ACDC
        ``(ac, dc)``: floats for a 1-D block, float64 arrays of the other axes' shape for a batch.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` for an empty block.
    TypeError, ValueError
        As for `estimate_dc`.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> ac, dc = tolvuxu.estimate_acdc(2.0 + np.sin(2 * np.pi * np.arange(64) / 8))
    >>> round(ac, 12), round(dc, 12)
    (0.707106781187, 2.0)
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check_positional(nan_policy)
    if fast is not None and check is not None:
        pair = fast.estimate_acdc(samples, axis, check)
        if pair is not None:
            return pair  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, np.ndim(samples), "estimate_acdc", positional=True)
    values = _arrays.along(samples, "samples", axis, _arrays.INT32_COUNT)
    function, name = library.nTOLVUX100_estimateACDC, "nTOLVUX100_estimateACDC"
    if values.ndim == 1:
        screen.block(values)
        local = cells
        cell = run(function, name, address(values), count(values.shape[0]), local.first, local.second)
        return ACDC(float(cell.first), float(cell.second))
    ac, dc = reduce_slices(function, name, Rows(values), (), 2, workers, None, screen)
    return ACDC(ac, dc)
