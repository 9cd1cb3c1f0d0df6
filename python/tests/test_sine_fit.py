"""The sine fit against numpy's least squares: the three-parameter fit is numpy.linalg.lstsq on the
columns [cos, sin, 1]; at the four-parameter fit's frequency, lstsq with the linearised frequency
column asks for no further step. Its residuals, its figures' definitions, and its refusals."""

import math

import numpy as np
import pytest

import tolvuxu


def noisy_sine(n=3000, f=0.0371, amplitude=1.3, phase=0.8, offset=-0.2, noise=0.05, seed=3):
    k = np.arange(n)
    rng = np.random.default_rng(seed)
    return amplitude * np.cos(2 * np.pi * f * k + phase) + offset + noise * rng.standard_normal(n)


def columns(f, n):
    angle = 2 * np.pi * f * np.arange(n)
    return np.cos(angle), np.sin(angle)


def test_three_parameter_fit_is_numpys_least_squares():
    y = noisy_sine()
    fit = tolvuxu.sine_fit(y, 0.0371, residuals=True)
    cos, sin = columns(0.0371, y.size)
    (a, b, c), *_ = np.linalg.lstsq(np.stack([cos, sin, np.ones_like(y)], axis=1), y, rcond=None)
    np.testing.assert_allclose([fit.a, fit.b, fit.offset], [a, b, c], rtol=0, atol=1e-13)
    assert not fit.four_parameter and fit.iterations == 0
    # The figures as the header defines them, from the fitted terms.
    assert fit.amplitude == math.sqrt(fit.a * fit.a + fit.b * fit.b)
    assert fit.phase == math.atan2(-fit.b, fit.a)
    np.testing.assert_allclose(fit.residuals, y - (a * cos + b * sin + c), rtol=0, atol=1e-12)
    assert fit.residual_rms == pytest.approx(math.sqrt(np.mean(fit.residuals**2)), rel=1e-14)
    assert fit.enob == pytest.approx(math.log2(2 * fit.amplitude / (fit.residual_rms * math.sqrt(12))), rel=1e-14)
    assert math.isnan(fit.enob_full_scale) and math.isnan(fit.frequency_hz)


@pytest.mark.parametrize("n, f", [(3000, 0.0371), (1024, 100.0 / 1024), (777, 0.4711)])
def test_four_parameter_fit_is_where_least_squares_takes_no_further_step(n, f):
    y = noisy_sine(n, f)
    fit = tolvuxu.sine_fit(y)
    assert fit.four_parameter and fit.iterations >= 1
    cos, sin = columns(fit.frequency, n)
    k = np.arange(n)
    design = np.stack([cos, sin, np.ones(n), k * (fit.b * cos - fit.a * sin)], axis=1)
    (a, b, c, step), *_ = np.linalg.lstsq(design, y, rcond=None)
    assert abs(step / (2 * np.pi)) < 1e-9 * fit.frequency
    np.testing.assert_allclose([fit.a, fit.b, fit.offset], [a, b, c], rtol=0, atol=1e-9)
    assert fit.frequency == pytest.approx(f, rel=1e-4)


def test_frequency_in_hertz_and_full_scale():
    y = noisy_sine()
    fit = tolvuxu.sine_fit(y, 0.0371 * 48000, 48000.0, full_scale=True)
    assert fit.frequency == pytest.approx(0.0371, rel=1e-15)
    assert fit.frequency_hz == fit.frequency * 48000.0
    assert fit.enob_full_scale == pytest.approx(math.log2(2 / (fit.residual_rms * math.sqrt(12))), rel=1e-14)
    quarter = tolvuxu.sine_fit(y, 0.0371 * 48000, 48000.0, full_scale=True, full_scale_range=0.5)
    assert quarter.enob_full_scale == pytest.approx(fit.enob_full_scale - 2, rel=1e-14)
    assert fit.residuals is None


@pytest.mark.parametrize("call, error, message", [
    (lambda: tolvuxu.sine_fit([1.0, 0.0, -1.0]), tolvuxu.MeasurementError, "takes 5 samples or more, not 3"),
    (lambda: tolvuxu.sine_fit([0.0, 1.0, math.nan, 1.0, 0.0, -1.0]), tolvuxu.MeasurementError,
     "sample 2 is nan, not a finite number"),
    (lambda: tolvuxu.sine_fit(np.ones(64)), tolvuxu.MeasurementError, "no tone for the sine fit"),
    (lambda: tolvuxu.sine_fit(noisy_sine(), 0.6), tolvuxu.MeasurementError, "below the Nyquist frequency 0.5"),
    (lambda: tolvuxu.sine_fit(noisy_sine(), max_iterations=1, tolerance=1e-300), tolvuxu.MeasurementError,
     "did not converge in 1 step"),
    (lambda: tolvuxu.sine_fit(np.zeros((2, 64))), ValueError, "the sine fit takes one record, 1-D"),
])
def test_what_cannot_be_fitted_raises(call, error, message):
    with pytest.raises(error, match=None) as raised:
        call()
    assert message in str(raised.value)
