"""The time-domain sine fit of IEEE Std 1057 and 1241 by the measurement library: three-parameter at
a known frequency, four-parameter where it estimates the frequency too."""

from __future__ import annotations

import ctypes
import math
from typing import Any, NamedTuple

import numpy as np
import numpy.typing as npt

from . import _arrays
from ._calls import address
from ._measure_library import SineFitOptions, SineFitResult, check, measure_library, nan_policy as _nan_policy, sized
from .capture import measured


class SineFit(NamedTuple):
    """The fitted sine y[n] = a cos(2 pi f n) + b sin(2 pi f n) + offset
    = amplitude cos(2 pi f n + phase) + offset, n counted from 0, and its figures."""

    samples: int
    four_parameter: bool  # the frequency was estimated
    iterations: int  # the four-parameter fit's frequency steps; 0 for the three-parameter fit
    frequency: float  # cycles a sample
    frequency_hz: float  # NaN without a rate
    a: float
    b: float
    offset: float
    amplitude: float  # sqrt(a^2 + b^2)
    phase: float  # radians, atan2(-b, a)
    residual_rms: float  # sqrt(sum r^2 / N)
    enob: float  # log2(2 amplitude / (residual_rms sqrt 12))
    enob_full_scale: float  # log2(full-scale range / (residual_rms sqrt 12)); NaN when unknown
    residuals: npt.NDArray[np.float64] | None  # y - the fitted sine, with residuals=True


def sine_fit(
    samples: Any,
    frequency: float | None = None,
    rate: float | None = None,
    *,
    full_scale: bool | None = None,
    full_scale_range: float | None = None,
    max_iterations: int = 50,
    tolerance: float = 1e-10,
    residuals: bool = False,
    nan_policy: str = "raise",
) -> SineFit:
    """The least-squares sine through the samples, as ``tolvux sine --method fit`` prints it.

    Parameters
    ----------
    samples : array_like or Capture
        N samples, 1-D, N at least 4 (5 for the four-parameter fit). A `Capture` gives its rate and
        full scale where they are not given here.
    frequency : float, optional
        The sine's frequency, for the three-parameter fit: in Hz with a `rate`, else in cycles a
        sample. Without it, the four-parameter fit, from the spectral peak.
    rate : float, optional
        Samples a second; without it ``frequency_hz`` is NaN.
    full_scale : bool, optional
        Samples scaled so that full scale is 1.0: ``enob_full_scale`` re a range of 2.
    full_scale_range : float, optional
        The converter's range, peak to peak, in place of full scale's.
    max_iterations, tolerance : optional
        The four-parameter fit has converged when a step moves the frequency by at most
        ``tolerance * f``; it fails when ``max_iterations`` steps do not.
    residuals : bool, optional
        Also every sample's residual, y - the fitted sine.

    nan_policy : {"raise"}, optional
        A NaN or an infinity among the samples is refused, naming the first such sample's index;
        ``"propagate"`` and ``"omit"`` are refused too, for the fitted sine has no value over a NaN.
    Returns
    -------
    SineFit
        The fitted terms ``a``, ``b``, ``offset``, ``amplitude`` and ``phase``, the ``frequency`` in
        cycles a sample and ``frequency_hz``, the ``iterations``, ``residual_rms``, ``enob`` re the
        fitted sine's peak to peak and ``enob_full_scale`` (NaN without a full scale), and the
        ``residuals`` array, or None.

    Raises
    ------
    MeasurementError
        ``TOLVM_ERROR_BAD_INPUT`` for too few samples, a sample that is not finite, no tone, or a fit
        that does not converge; ``TOLVM_ERROR_INVALID_ARGUMENT`` for a frequency outside 0 .. Nyquist.
    ValueError
        For samples that are not 1-D.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> n = np.arange(1000)
    >>> fit = tolvuxu.sine_fit(0.5 * np.cos(2 * np.pi * 0.0123 * n + 0.25) + 0.1)
    >>> round(fit.frequency, 12), round(fit.amplitude, 12), round(fit.phase, 12), round(fit.offset, 12)
    (0.0123, 0.5, 0.25, 0.1)
    """
    array, chosen_rate, scale = measured(samples, rate, full_scale)
    if array.ndim != 1:
        raise ValueError(f"samples are {array.ndim}-D; the sine fit takes one record, 1-D")
    options = sized(SineFitOptions)
    lib = measure_library
    lib.tolvm_sine_fit_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    options.nan_policy = _nan_policy(nan_policy)
    options.frequency = math.nan if frequency is None else _arrays.real(frequency, "frequency")
    options.sample_rate = chosen_rate
    options.full_scale = scale
    if full_scale_range is not None:
        options.full_scale_range = _arrays.real(full_scale_range, "full_scale_range")
    options.max_iterations = _arrays.int32(max_iterations, "max_iterations")
    options.tolerance = _arrays.real(tolerance, "tolerance")
    out = np.empty(array.shape[0]) if residuals else None
    result = sized(SineFitResult)
    check(lib.tolvm_sine_fit(address(array), array.shape[0], ctypes.byref(options), ctypes.byref(result),
                             None if out is None else address(out)))
    figures = {name: float(getattr(result, name)) for name in SineFit._fields[3:-1]}
    return SineFit(int(result.samples), bool(result.four_parameter), int(result.iterations), residuals=out, **figures)
