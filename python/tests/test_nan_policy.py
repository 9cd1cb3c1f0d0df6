"""A NaN or an infinity among the samples, at every function of the measurement library and the
core's reductions: refused by default naming the first such sample, let through with
nan_policy="propagate", dropped with "omit" where no figure depends on the samples' positions, and
"omit" refused where one does."""

import math

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits

# A tone every measurement takes, and the same with a NaN at 2 and an infinity at 5.
TONE = 0.5 + np.sin(2 * np.pi * 13.3 * np.arange(64) / 64)
BAD = TONE.copy()
BAD[2], BAD[5] = math.nan, math.inf
FINITE = np.delete(TONE, [2, 5])
X = np.arange(64.0)

OK, BAD_INPUT, INVALID = None, "TOLVM_ERROR_BAD_INPUT", "TOLVM_ERROR_INVALID_ARGUMENT"

# (name, call of samples and a policy, what propagate gives, what omit gives); raise refuses.
MEASUREMENTS = [
    ("summarize", lambda s, p: tolvuxu.summarize(s, nan_policy=p), OK, OK),
    ("find_peaks", lambda s, p: tolvuxu.find_peaks(s, nan_policy=p), OK, INVALID),
    ("sine_test", lambda s, p: tolvuxu.sine_test(s, nan_policy=p), INVALID, INVALID),
    ("sine_fit", lambda s, p: tolvuxu.sine_fit(s, nan_policy=p), INVALID, INVALID),
    ("pulse_measurements", lambda s, p: tolvuxu.pulse_measurements(s, nan_policy=p), INVALID, INVALID),
    ("fit_residuals", lambda s, p: tolvuxu.fit_residuals(X, s, nan_policy=p), OK, OK),
]


def outcome(call):
    try:
        call()
    except tolvuxu.MeasurementError as error:
        return error.name, error.message
    return OK, ""


@pytest.mark.parametrize("name, call, propagate, omit", MEASUREMENTS, ids=[m[0] for m in MEASUREMENTS])
def test_every_measurement_under_every_policy(name, call, propagate, omit):
    code, message = outcome(lambda: call(BAD, "raise"))
    assert code == BAD_INPUT
    assert ("y 2 is nan" if name == "fit_residuals" else "sample 2 is nan") in message
    assert outcome(lambda: call(BAD, "propagate"))[0] == propagate
    code, message = outcome(lambda: call(BAD, "omit"))
    assert code == omit
    if omit is not OK:
        assert "nan_policy omit is refused" in message
    assert outcome(lambda: call(TONE, "raise"))[0] is OK
    with pytest.raises(ValueError, match="nan_policy must be 'raise', 'propagate' or 'omit'"):
        call(TONE, "drop")


def test_omit_gives_the_finite_samples_figures():
    omitted = tolvuxu.summarize(BAD, nan_policy="omit")
    direct = tolvuxu.summarize(FINITE)
    assert omitted.samples == FINITE.size
    for name in ("mean", "deviation", "low", "high", "duty_cycle", "sample_deviation", "mean_uncertainty"):
        assert_same_bits(getattr(omitted, name), getattr(direct, name))
    assert math.isnan(omitted.dc) and math.isnan(omitted.ac)
    # Held to numpy's own figures of the finite samples.
    assert omitted.mean == pytest.approx(np.mean(FINITE), rel=1e-15)
    assert omitted.deviation == pytest.approx(np.std(FINITE), rel=1e-14)

    fit = tolvuxu.fit_residuals(X, BAD, nan_policy="omit")
    kept = np.isfinite(BAD)
    slope, intercept = np.polyfit(X[kept], BAD[kept], 1)
    assert fit.points == kept.sum()
    assert (fit.slope, fit.intercept) == pytest.approx((slope, intercept), rel=1e-12)
    assert np.isnan(fit.residuals[~kept]).all() and np.isfinite(fit.residuals[kept]).all()


def test_the_issues_cases_are_refused_by_default():
    # The histogram counted the NaN in bin 0 and gave finite levels; stats of 1 nan 2 3 a NaN mean
    # beside a duty cycle of 0.75.
    with pytest.raises(tolvuxu.MeasurementError, match="sample 2 is nan"):
        tolvuxu.summarize([0, 1, math.nan, 0, 1], bins=10)
    with pytest.raises(tolvuxu.MeasurementError, match="sample 1 is nan"):
        tolvuxu.summarize([1, math.nan, 2, 3])
    assert math.isnan(tolvuxu.summarize([1, math.nan, 2, 3], nan_policy="propagate").mean)
