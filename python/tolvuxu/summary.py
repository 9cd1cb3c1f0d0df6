"""The statistics of a block of samples in one call, as ``tolvux stats`` prints them."""

from __future__ import annotations

import ctypes
from typing import Any, NamedTuple

from . import _arrays
from ._calls import address
from ._measure_library import (
    STATISTICS_FIGURE_COUNT,
    StatisticsOptions,
    StatisticsResult,
    check,
    measure_library,
    nan_policy as _nan_policy,
    sized,
    text,
)
from .capture import measured


class Summary(NamedTuple):
    """The statistics of one block of samples."""

    samples: int
    mean: float
    deviation: float
    dc: float
    ac: float
    bins: int
    low: float
    high: float
    amplitude: float
    threshold: float
    duty_cycle: float
    sample_deviation: float
    mean_uncertainty: float
    degrees_of_freedom: int
    unavailable: dict[str, str]


def summarize(samples: Any, bins: int = 100, threshold: float | None = None, *, nan_policy: str = "raise") -> Summary:
    """The mean, deviation, DC and AC levels, state levels and duty cycle of the samples.

    Parameters
    ----------
    samples : array_like or Capture
        The samples, one-dimensional.
    bins : int, optional
        Histogram bins for the state levels; at most 2^24 (16777216).
    threshold : float, optional
        The duty cycle's threshold; default the midpoint of the state levels, low + (high / 2 - low / 2).
    nan_policy : {"raise", "propagate", "omit"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` refuses the samples, naming the
        first such sample's index; ``"propagate"`` hands them to the core, whose figures are then its
        IEEE results (a NaN mean; a histogram counts a NaN in its first bin); ``"omit"`` drops them
        first, the DC and AC levels, which weigh each sample by its position, then without a value.

    Returns
    -------
    Summary
        ``samples``; ``mean`` and ``deviation`` (population, divisor N); ``dc`` and ``ac`` (RMS)
        through the Hanning window; ``bins``, the state levels ``low`` and ``high`` and their
        ``amplitude``; the ``threshold`` used and the ``duty_cycle``, the fraction of samples not
        below it; and the type A evaluation of the mean: ``sample_deviation`` s (divisor n - 1),
        ``mean_uncertainty`` u = s / sqrt(n) and its ``degrees_of_freedom`` n - 1. Then
        ``unavailable``: for each figure that has no value (it is NaN), its name and why, the
        library's words: samples without spread (a steady DC reading) have no state levels, and
        without a threshold no duty cycle; one sample has no sample deviation. Empty when every figure
        has its value.

    Raises
    ------
    MeasurementError
        ``TOLVM_ERROR_BAD_INPUT`` for a NaN or an infinity under ``nan_policy="raise"``;
        ``TOLVM_ERROR_REFUSED`` with the core's status for no samples or a bin count out of its
        range.

    Examples
    --------
    >>> import tolvuxu
    >>> summary = tolvuxu.summarize([0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0], bins=10)
    >>> summary.mean, summary.low, summary.high, summary.duty_cycle
    (0.5, 0.05, 0.9500000000000001, 0.5)
    """
    array, _, _ = measured(samples, None, None)
    if array.ndim != 1:
        raise ValueError(f"samples must be one-dimensional, not of shape {array.shape}")
    options = sized(StatisticsOptions)
    lib = measure_library
    lib.tolvm_statistics_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    options.bins = _arrays.int32(bins, "bins")
    options.nan_policy = _nan_policy(nan_policy)
    if threshold is not None:
        options.has_threshold = 1
        options.threshold = _arrays.real(threshold, "threshold")
    result = sized(StatisticsResult)
    check(lib.tolvm_statistics(address(array), array.size, ctypes.byref(options), ctypes.byref(result)))
    # Each figure without a value by the library's name of it.
    unavailable = {
        text(lib.tolvm_statistics_figure_name(figure)): text(result.unavailable_text[figure].value)
        for figure in range(STATISTICS_FIGURE_COUNT)
        if result.unavailable & (1 << figure)
    }
    return Summary._make([*(getattr(result, name) for name in Summary._fields[:-1]), unavailable])
