"""The transitions and pulses of a two-level waveform by IEEE Std 181, as ``tolvux pulse`` prints
them."""

from __future__ import annotations

import ctypes
import operator
from typing import Any, NamedTuple

import numpy as np
import numpy.typing as npt

from . import _arrays
from ._calls import address
from ._measure_library import PulseOptions, PulseResult, Transition, check, measure_library, nan_policy as _nan_policy, sized
from .capture import measured

_TRANSITION = np.dtype(Transition)
# The C struct and the array that receives it must agree to the byte.
assert _TRANSITION.itemsize == ctypes.sizeof(Transition)


class Pulses(NamedTuple):
    """The summary of a waveform's transitions and pulses, and the transitions themselves."""

    samples: int
    bins: int
    low: float
    high: float
    amplitude: float
    low_reference: float
    mid_reference: float
    high_reference: float
    band: float
    sample_rate: float
    rising_count: int
    falling_count: int
    rise_time: float
    rise_time_seconds: float
    fall_time: float
    fall_time_seconds: float
    rising_slew_rate: float
    falling_slew_rate: float
    preshoot: float
    overshoot: float
    undershoot: float
    positive_pulses: int
    positive_width: float
    positive_width_seconds: float
    negative_pulses: int
    negative_width: float
    negative_width_seconds: float
    periods: int
    period: float
    period_seconds: float
    frequency: float
    frequency_hz: float
    transitions: npt.NDArray[Any]


def pulse_measurements(
    samples: Any,
    *,
    bins: int = 100,
    levels: tuple[float, float] | None = None,
    reference_levels: tuple[float, float, float] = (10.0, 50.0, 90.0),
    state_band: float = 2.0,
    window: int = 0,
    rate: float | None = None,
    nan_policy: str = "raise",
) -> Pulses:
    """Every transition of a two-level waveform, and its pulses' widths and period.

    Parameters
    ----------
    samples : array_like or Capture
        The samples, one-dimensional. A `Capture` gives its rate where none is given here.
    bins : int, optional
        Histogram bins for the state levels; at most 2^24 (16777216).
    levels : (float, float), optional
        The low and high state levels, in place of the histogram's.
    reference_levels : (float, float, float), optional
        The low, mid and high reference levels in percent of the amplitude above the low state,
        rising strictly between the state bands.
    state_band : float, optional
        Each state's band, in percent of the amplitude either side of its level.
    window : int, optional
        Samples beyond each side of a transition over which its aberrations are sought; 0: up to
        the neighbouring transitions.
    rate : float, optional
        Samples a second, for the times in seconds; without it they are NaN.

    nan_policy : {"raise"}, optional
        A NaN or an infinity among the samples is refused, naming the first such sample's index;
        ``"propagate"`` and ``"omit"`` are refused too, for a NaN lies in no state.
    Returns
    -------
    Pulses
        The state and reference levels and the band in the samples' unit; the counts of rising and
        falling transitions; the means of their durations (``rise_time``, ``fall_time``), slew rates,
        aberrations (percent of the amplitude), the positive and negative pulses' widths, and the
        period, with ``frequency`` (cycles a sample) and ``frequency_hz``; NaN for a mean over none.
        ``transitions`` is a structured array with a record for each transition: ``polarity`` (1
        rising, -1 falling), ``start`` and ``end``, ``low_instant``, ``mid_instant``,
        ``high_instant``, ``duration``, ``duration_seconds``, ``slew_rate``,
        ``slew_rate_seconds``, ``preshoot``, ``overshoot``, ``undershoot``, ``width`` and
        ``period``, instants in samples.

    Raises
    ------
    MeasurementError
        ``TOLVM_ERROR_BAD_INPUT`` for samples with no transition or a sample that is not finite (its
        index named), ``TOLVM_ERROR_REFUSED`` with the core's status for samples with no spread,
        ``TOLVM_ERROR_INVALID_ARGUMENT`` for levels or reference levels out of order or range.

    Examples
    --------
    >>> import tolvuxu
    >>> found = tolvuxu.pulse_measurements([0, 0, 0, 1, 3, 5, 7, 9, 10, 10, 10, 8, 4, 0, 0, 0], levels=(0, 10))
    >>> found.rise_time, found.fall_time, found.positive_width
    (4.0, 2.25, 6.75)
    >>> found.transitions["mid_instant"].tolist()
    [5.0, 11.75]
    """
    array, chosen_rate, _ = measured(samples, rate, None)
    if array.ndim != 1:
        raise ValueError(f"samples must be one-dimensional, not of shape {array.shape}")
    options = sized(PulseOptions)
    lib = measure_library
    lib.tolvm_pulse_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    options.nan_policy = _nan_policy(nan_policy)
    options.bins = _arrays.int32(bins, "bins")
    if levels is not None:
        low, high = levels
        options.has_levels = 1
        options.low = _arrays.real(low, "levels[0]")
        options.high = _arrays.real(high, "levels[1]")
    low_reference, mid_reference, high_reference = reference_levels
    options.low_reference = _arrays.real(low_reference, "reference_levels[0]")
    options.mid_reference = _arrays.real(mid_reference, "reference_levels[1]")
    options.high_reference = _arrays.real(high_reference, "reference_levels[2]")
    options.state_band = _arrays.real(state_band, "state_band")
    if isinstance(window, bool):
        raise TypeError("window must be an integer, not bool")
    options.window = operator.index(window)
    options.sample_rate = chosen_rate
    result = sized(PulseResult)
    # Counted first, then read into room for every one.
    check(lib.tolvm_pulses(address(array), array.size, ctypes.byref(options), ctypes.byref(result), None, 0))
    transitions = np.zeros(int(result.transition_count), dtype=_TRANSITION)
    check(
        lib.tolvm_pulses(
            address(array), array.size, ctypes.byref(options), ctypes.byref(result),
            transitions.ctypes.data, transitions.size,
        )
    )
    figures = {name: getattr(result, name) for name in Pulses._fields if name != "transitions"}
    return Pulses(**figures, transitions=transitions)
