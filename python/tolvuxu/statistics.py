"""Means, population deviation, duty cycle and state levels (the library's statistics)."""

import ctypes
from typing import NamedTuple

import numpy as np

from . import _arrays
from ._status import call


def _reduce(function, *arguments):
    result = ctypes.c_double()
    call(function, *arguments, ctypes.byref(result))
    return result.value


def mean(samples):
    """Arithmetic mean of the samples.

    Integer arrays go to the library's integer mean (their values must fit in 32 signed bits), every
    other real array to the mean of doubles. An empty array gives NaN.
    """
    array = np.asarray(samples)
    if array.dtype.kind in "iu":
        codes = _arrays.int32s(array, "samples", _arrays.UINT32_COUNT)
        return _reduce("nTOLVUX100_int32Mean", codes, codes.size)
    values = _arrays.doubles(array, "samples", _arrays.UINT32_COUNT)
    return _reduce("nTOLVUX100_doubleMean", values, values.size)


def std(samples):
    """Population standard deviation (divisor N) of the samples. An empty array gives NaN."""
    values = _arrays.doubles(samples, "samples", _arrays.UINT32_COUNT)
    return _reduce("nTOLVUX100_populationStandardDeviation", values, values.size)


def duty_cycle(samples, threshold):
    """Fraction of the samples not below `threshold`; NaN samples count as high."""
    values = _arrays.doubles(samples, "samples", _arrays.UINT32_COUNT)
    threshold = _arrays.real(threshold, "threshold")
    return _reduce("nTOLVUX100_doubleDutyCycleWithThreshold", values, threshold, values.size)


class StateLevels(NamedTuple):
    low: float
    high: float
    amplitude: float
    histogram: np.ndarray  # int32 counts of `bins` equal bins from the smallest to the largest sample


def state_levels(samples, bins=100):
    """Low and high state levels of a two-level signal, their difference and the histogram they come from."""
    values = _arrays.doubles(samples, "samples", _arrays.INT32_COUNT)
    bins = _arrays.int32(bins, "bins")
    histogram = np.zeros(max(bins, 0), dtype=np.int32)
    high, low, amplitude = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    call(
        "nTOLVUX100_findStateHisto", values, values.size, bins, histogram, ctypes.byref(high), ctypes.byref(low),
        ctypes.byref(amplitude),
    )
    return StateLevels(low.value, high.value, amplitude.value, histogram)
