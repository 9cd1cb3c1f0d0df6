"""Means, population deviation, duty cycle and state levels (the library's statistics)."""

from __future__ import annotations

import ctypes
import numbers
from typing import TYPE_CHECKING, Any, Generic, NamedTuple, Sequence, TypeVar, Union, overload

import numpy as np
import numpy.typing as npt

from . import _arrays, _native
from ._calls import Rows, address, cells, count, each_slice, one_result, reduce_slices, run, worker_count
from ._library import library
from ._non_finite import OMIT, Screen, fast_check

# A reduction gives a float for one block and an array of the batch's shape for several.
Reduced = Union[float, npt.NDArray[np.float64]]
# What a figure of a result is: a float for one block, a float64 array for a batch. The type checker
# is told float where the call shows one block (a sequence of numbers, axis=None); of an array it
# cannot tell a 1-D block from a batch, and gets Any, which the caller annotates as float or array.
Level = TypeVar("Level", float, npt.NDArray[np.float64])


def _reduce(
    function: Any,
    name: str,
    array: npt.NDArray[Any],
    before: tuple[Any, ...],
    workers: Any,
    thresholds: npt.NDArray[np.float64] | None = None,
    screen: Screen | None = None,
) -> Reduced:
    """A reduction of every slice of a batch (the 1-D call is made by each routine itself, in fewer steps)."""
    return reduce_slices(function, name, Rows(array), before, 1, workers, thresholds, screen)[0]


def _omitting(values: npt.NDArray[Any], one: Any) -> Any:
    """`one` of the finite samples of each slice of a batch (nan_policy omit), as an array of the batch's shape."""
    rows = values.reshape(-1, values.shape[-1])
    return np.array([one(k, row[np.isfinite(row)]) for k, row in enumerate(rows)]).reshape(values.shape[:-1])


def _thresholds(threshold: Any, values: npt.NDArray[Any]) -> tuple[npt.NDArray[Any], npt.NDArray[np.float64]]:
    """The slices and one threshold for each, broadcast against each other as numpy broadcasts the
    thresholds' shape against the shape of the samples without their axis."""
    if isinstance(threshold, np.ma.MaskedArray):
        raise TypeError("threshold is a numpy.ma masked array; the library has no notion of a mask")
    levels = np.asarray(threshold)
    if levels.dtype.kind not in "fiub":
        raise TypeError(f"threshold must be a real number or an array of them, not {type(threshold).__name__}")
    batch = np.broadcast_shapes(values.shape[:-1], levels.shape)
    if values.shape[:-1] != batch:
        values = np.ascontiguousarray(np.broadcast_to(values, batch + values.shape[-1:]))
    every = np.ascontiguousarray(np.broadcast_to(levels.astype(np.float64), batch))
    return values, every


@overload
def mean(samples: Sequence[float], axis: int | None = ..., *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def mean(samples: npt.ArrayLike, axis: None, *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def mean(samples: npt.ArrayLike, axis: int = ..., *, workers: int | None = ..., nan_policy: str = ...) -> Any: ...


def mean(
    samples: npt.ArrayLike, axis: int | None = -1, *, workers: int | None = None, nan_policy: str = "raise"
) -> Any:
    """Arithmetic mean of the samples, one sum in index order and one division.

    Parameters
    ----------
    samples : array_like
        Real numbers. Integer arrays go to the library's integer mean (their values must fit in 32
        signed bits), every other real array to the mean of doubles.
    axis : int or None, optional
        The axis along which each mean is taken; default the last;
        None takes the flattened array as one block, as numpy does.
    workers : int, optional
        Threads over which the slices of a batch are spread (``-1``: one per CPU); default 1.

    nan_policy : {"raise", "propagate", "omit"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, whose mean is then NaN;
        ``"omit"`` drops them from each block first.
    Returns
    -------
    float or ndarray
        The mean of a 1-D block, or a float64 array of the other axes' shape. An empty block gives
        NaN.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TypeError
        For a masked, complex, text or boolean array.
    ValueError
        For a scalar, more than 2^32 - 1 samples along the axis, or integers beyond 32 bits.

    See Also
    --------
    numpy.mean : sums pairwise, so its last bits may differ.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> tolvuxu.mean([1e16, 1.0, -1e16, 1.0])
    0.25
    >>> tolvuxu.mean(np.array([[1, 2], [3, 5]], dtype=np.int32))
    array([1.5, 4. ])
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check(nan_policy)
    if fast is not None and check is not None:
        result = fast.mean(samples, axis, check)
        if result is not None:
            return result
    screen = Screen(nan_policy, axis, np.ndim(samples), "mean")
    if (type(samples) is not np.ndarray or samples.dtype is not _arrays.FLOAT64) and _arrays.is_integer_array(samples):
        codes = _arrays.int32s(samples, "samples", axis, _arrays.UINT32_COUNT)
        if codes.ndim == 1:
            return one_result(library.nTOLVUX100_int32Mean, "nTOLVUX100_int32Mean", codes, count(len(codes)))
        return _reduce(library.nTOLVUX100_int32Mean, "nTOLVUX100_int32Mean", codes, (), workers)
    values = _arrays.along(samples, "samples", axis, _arrays.UINT32_COUNT)
    if values.ndim == 1:
        values = screen.one(values)
        return one_result(library.nTOLVUX100_doubleMean, "nTOLVUX100_doubleMean", values, count(len(values)))
    if screen.code == OMIT:
        return _omitting(values, lambda k, row: mean(row, nan_policy="propagate"))
    return _reduce(library.nTOLVUX100_doubleMean, "nTOLVUX100_doubleMean", values, (), workers, None, screen)


@overload
def std(samples: Sequence[float], axis: int | None = ..., *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def std(samples: npt.ArrayLike, axis: None, *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def std(samples: npt.ArrayLike, axis: int = ..., *, workers: int | None = ..., nan_policy: str = ...) -> Any: ...


def std(
    samples: npt.ArrayLike, axis: int | None = -1, *, workers: int | None = None, nan_policy: str = "raise"
) -> Any:
    """Population standard deviation (divisor N), in two passes in index order.

    Parameters
    ----------
    samples : array_like
        Real numbers.
    axis : int or None, optional
        The axis along which each deviation is taken; default the last;
        None takes the flattened array as one block, as numpy does.
    workers : int, optional
        Threads for the slices of a batch, as for `mean`.

    nan_policy : {"raise", "propagate", "omit"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, whose deviation is then NaN;
        ``"omit"`` drops them from each block first.
    Returns
    -------
    float or ndarray
        The deviation of a 1-D block, or a float64 array of the other axes' shape. An empty block
        gives NaN.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TypeError
        For a masked, complex, text or boolean array.
    ValueError
        For a scalar, or more than 2^32 - 1 samples along the axis.

    See Also
    --------
    numpy.std : with its default ``ddof=0`` the same quantity, summed pairwise.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.std([-1.0, -1.0, 2.0, 2.0, 2.0]).hex()
    '0x1.783ddb1a48e37p+0'
    """
    worker_count(workers)  # refused alike on every path
    fast = _native.fast
    check = fast_check(nan_policy)
    if fast is not None and check is not None:
        result = fast.std(samples, axis, check)
        if result is not None:
            return result
    screen = Screen(nan_policy, axis, np.ndim(samples), "std")
    values = _arrays.along(samples, "samples", axis, _arrays.UINT32_COUNT)
    function, name = library.nTOLVUX100_populationStandardDeviation, "nTOLVUX100_populationStandardDeviation"
    if values.ndim == 1:
        values = screen.one(values)
        return one_result(function, name, values, count(len(values)))
    if screen.code == OMIT:
        return _omitting(values, lambda k, row: std(row, nan_policy="propagate"))
    return _reduce(function, name, values, (), workers, None, screen)


@overload
def duty_cycle(samples: Sequence[float], threshold: float, axis: int | None = ..., *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def duty_cycle(samples: npt.ArrayLike, threshold: float, axis: None, *, workers: int | None = ..., nan_policy: str = ...) -> float: ...
@overload
def duty_cycle(samples: npt.ArrayLike, threshold: npt.ArrayLike, axis: int | None = ..., *, workers: int | None = ..., nan_policy: str = ...) -> Any: ...


def duty_cycle(
    samples: npt.ArrayLike,
    threshold: npt.ArrayLike,
    axis: int | None = -1,
    *,
    workers: int | None = None,
    nan_policy: str = "raise",
) -> Any:
    """Fraction of the samples not below `threshold`.

    Parameters
    ----------
    samples : array_like
        Real numbers; NaN samples, let through (``nan_policy="propagate"``), count as high.
    threshold : float or array_like
        Samples equal to it count as high. An array gives a threshold to each slice: its shape is
        broadcast against that of the samples without their axis, as numpy broadcasts, and the
        result has the broadcast shape (a block's own mid-levels from `state_levels` serve).
    axis : int or None, optional
        The axis along which each fraction is taken; default the last;
        None takes the flattened array as one block, as numpy does.
    workers : int, optional
        Threads for the slices of a batch, as for `mean`.

    nan_policy : {"raise", "propagate", "omit"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, which counts a NaN as high;
        ``"omit"`` drops them from each block first.
    Returns
    -------
    float or ndarray
        The fraction of a 1-D block, or a float64 array of the other axes' shape.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` for an empty block.
    TypeError
        For a masked, complex, text or boolean array, or a threshold that is not a real number or an
        array of them.
    ValueError
        For a scalar, more than 2^32 - 1 samples along the axis, or thresholds whose shape does not
        broadcast.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.duty_cycle([-1.0, -1.0, 2.0, 2.0, 2.0], 2.0)
    0.6
    >>> tolvuxu.duty_cycle([[0.0, 1.0], [1.0, 1.0]], 0.5)
    array([0.5, 1. ])
    """
    worker_count(workers)  # refused alike on every path
    fast = _native.fast
    check = fast_check(nan_policy)
    if fast is not None and check is not None:
        result = fast.duty_cycle(samples, threshold, axis, check)
        if result is not None:
            return result
    screen = Screen(nan_policy, axis, np.ndim(samples), "duty_cycle")
    values = _arrays.along(samples, "samples", axis, _arrays.UINT32_COUNT)
    function, name = library.nTOLVUX100_doubleDutyCycleWithThreshold, "nTOLVUX100_doubleDutyCycleWithThreshold"
    if isinstance(threshold, numbers.Real):
        level = ctypes.c_double(float(threshold))
        if values.ndim == 1:
            values = screen.one(values)
            return one_result(function, name, values, level, count(len(values)))
        thresholds = np.full(values.shape[:-1], float(threshold))
    else:
        values, thresholds = _thresholds(threshold, values)
        if values.ndim == 1:
            values = screen.one(values)
            return one_result(function, name, values, ctypes.c_double(float(thresholds)), count(len(values)))
    if screen.code == OMIT:
        every = thresholds.reshape(-1)
        return _omitting(values, lambda k, row: duty_cycle(row, float(every[k]), nan_policy="propagate"))
    return _reduce(function, name, values, (), workers, thresholds.reshape(-1), screen)


if TYPE_CHECKING:
    # A NamedTuple takes a type parameter only from Python 3.11; the parameter serves type checkers
    # alone, so at run time the result is the plain NamedTuple below, on every version.
    class StateLevels(NamedTuple, Generic[Level]):
        low: Level
        high: Level
        amplitude: Level
        histogram: npt.NDArray[np.int32]

else:

    class StateLevels(NamedTuple):
        """The two state levels of a two-level signal, their difference and the histogram they come from.

        For a batch each field is an array: the levels of the other axes' shape, the histogram with
        the samples' axis replaced by the bins.
        """

        low: Any
        high: Any
        amplitude: Any
        histogram: Any  # int32 counts of `bins` equal bins from the smallest to the largest sample


_native.result_type("state_levels", StateLevels)


@overload
def state_levels(samples: Sequence[float], bins: int = ..., axis: int | None = ..., *, workers: int | None = ..., nan_policy: str = ...) -> StateLevels[float]: ...
@overload
def state_levels(samples: npt.ArrayLike, bins: int, axis: None, *, workers: int | None = ..., nan_policy: str = ...) -> StateLevels[float]: ...
@overload
def state_levels(samples: npt.ArrayLike, bins: int = ..., axis: int = ..., *, workers: int | None = ..., nan_policy: str = ...) -> StateLevels[Any]: ...


def state_levels(
    samples: npt.ArrayLike,
    bins: int = 100,
    axis: int | None = -1,
    *,
    workers: int | None = None,
    nan_policy: str = "raise",
) -> StateLevels[Any]:
    """Low and high state levels of a two-level signal from a histogram of `bins` equal bins.

    Parameters
    ----------
    samples : array_like
        Real numbers.
    bins : int, optional
        Bins between the smallest and the largest sample; default 100.
    axis : int or None, optional
        The axis along which each block lies; default the last;
        None takes the flattened array as one block, as numpy does.
    workers : int, optional
        Threads for the slices of a batch, as for `mean`.

    nan_policy : {"raise", "propagate", "omit"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` (the default) refuses them with
        a `NonFiniteError` naming the first; ``"propagate"`` hands them to the library, whose histogram counts a NaN in its first bin;
        ``"omit"`` drops them from each block first.
    Returns
    -------
    StateLevels
        ``(low, high, amplitude, histogram)``: the levels are the centres of the fullest bin in the
        lower and in the upper half, the amplitude their difference. For a batch, the levels are
        float64 arrays of the other axes' shape and the histogram has the bins in place of the
        samples' axis.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the samples under ``nan_policy="raise"``.
    TolvuxuError
        ``kStatusInvalidCount`` for an empty block or fewer than one bin; ``kStatusFlatSignal`` when a
        block has no spread.
    TypeError
        For a masked, complex, text or boolean array, or bins that are not an integer.
    ValueError
        For a scalar, 2^31 samples or more along the axis, or bins beyond 32 bits.

    Examples
    --------
    >>> import tolvuxu
    >>> low, high, amplitude, histogram = tolvuxu.state_levels([-1.0, -1.0, 2.0, 2.0, 2.0], 4)
    >>> low, high, amplitude
    (-0.625, 1.625, 2.25)
    >>> histogram
    array([2, 0, 0, 3], dtype=int32)
    """
    worker_count(workers)  # refused alike on every path
    # A 1-D block that needs no conversion goes through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check(nan_policy)
    if fast is not None and check is not None:
        levels = fast.state_levels(samples, bins, axis, check)
        if levels is not None:
            return levels  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, np.ndim(samples), "state_levels")
    values = _arrays.along(samples, "samples", axis, _arrays.INT32_COUNT)
    bins = _arrays.int32(bins, "bins")
    function = library.nTOLVUX100_findStateHisto
    name = "nTOLVUX100_findStateHisto"
    if values.ndim == 1:
        values = screen.one(values)
        histogram = np.zeros(max(bins, 0), dtype=np.int32)
        local = cells
        cell = run(
            function, name, address(values), values.shape[0], bins, address(histogram), local.first, local.second,
            local.third,
        )
        return StateLevels(float(cell.second), float(cell.first), float(cell.third), histogram)
    index = _arrays.normalize_axis(axis, np.ndim(samples), "samples")
    if screen.code == OMIT:
        every = [state_levels(row[np.isfinite(row)], bins, nan_policy="propagate") for row in values.reshape(-1, values.shape[-1])]
        batch = values.shape[:-1]
        return StateLevels(
            np.array([one.low for one in every]).reshape(batch), np.array([one.high for one in every]).reshape(batch),
            np.array([one.amplitude for one in every]).reshape(batch),
            np.moveaxis(np.array([one.histogram for one in every], dtype=np.int32).reshape(batch + (max(bins, 0),)), -1, index),
        )
    rows = Rows(values)
    histograms = np.zeros((rows.total, max(bins, 0)), dtype=np.int32)
    counts = Rows(histograms)
    lows, highs, amplitudes = np.empty(rows.total), np.empty(rows.total), np.empty(rows.total)

    def arguments(k: int, local: Any) -> tuple[Any, ...]:
        return (rows[k], rows.length, bins, counts[k], local.first, local.second, local.third)

    def store(k: int, cell: Any) -> None:
        highs[k], lows[k], amplitudes[k] = cell.first, cell.second, cell.third

    fast = _native.fast
    if fast is not None:
        found = fast.state_levels_rows(rows.block(), bins, lows, highs, amplitudes, histograms, worker_count(workers), screen.check)
        if found is not None:
            screen.refuse(values)
    else:
        screen.block(values)
        each_slice(function, name, rows.total, arguments, store, workers)
    shaped = histograms.reshape(rows.batch + (max(bins, 0),))
    return StateLevels(
        lows.reshape(rows.batch), highs.reshape(rows.batch), amplitudes.reshape(rows.batch),
        np.moveaxis(shaped, -1, index),
    )

