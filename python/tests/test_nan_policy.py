"""A NaN or an infinity among the samples, at every function of the measurement library and the
core's reductions: refused by default naming the first such sample, let through with
nan_policy="propagate", dropped with "omit" where no figure depends on the samples' positions, and
"omit" refused where one does."""

import math
import pickle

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
        # A refused NaN is also the core routines' NonFiniteError, with its index.
        assert isinstance(error, tolvuxu.NonFiniteError) == (error.name == BAD_INPUT)
        return error.name, error.message
    return OK, ""


@pytest.mark.parametrize("name, call, propagate, omit", MEASUREMENTS, ids=[m[0] for m in MEASUREMENTS])
def test_every_measurement_under_every_policy(name, call, propagate, omit):
    code, message = outcome(lambda: call(BAD, "raise"))
    assert code == BAD_INPUT
    with pytest.raises(tolvuxu.NonFiniteError) as raised:
        call(BAD, "raise")
    assert raised.value.index == 2
    assert pickle.loads(pickle.dumps(raised.value)).index == 2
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


def test_the_reported_cases_are_refused_by_default():
    # The histogram counted the NaN in bin 0 and gave finite levels; stats of 1 nan 2 3 a NaN mean
    # beside a duty cycle of 0.75.
    with pytest.raises(tolvuxu.MeasurementError, match="sample 2 is nan"):
        tolvuxu.summarize([0, 1, math.nan, 0, 1], bins=10)
    with pytest.raises(tolvuxu.MeasurementError, match="sample 1 is nan"):
        tolvuxu.summarize([1, math.nan, 2, 3])
    assert math.isnan(tolvuxu.summarize([1, math.nan, 2, 3], nan_policy="propagate").mean)


# ---- The core's routines: 1-D and block paths, compiled and general ----------------------------

LINE_X = np.arange(8.0)
# (name, call of samples and a policy, whether omit is taken): every routine refuses by default.
ROUTINES = [
    ("mean", lambda s, p: tolvuxu.mean(s, nan_policy=p), True),
    ("std", lambda s, p: tolvuxu.std(s, nan_policy=p), True),
    ("duty_cycle", lambda s, p: tolvuxu.duty_cycle(s, 0.5, nan_policy=p), True),
    ("state_levels", lambda s, p: tolvuxu.state_levels(s, 10, nan_policy=p), True),
    ("linear_fit", lambda s, p: tolvuxu.linear_fit(LINE_X, s, nan_policy=p), True),
    ("polyfit", lambda s, p: tolvuxu.polyfit(LINE_X, s, 2, nan_policy=p), True),
    ("estimate_dc", lambda s, p: tolvuxu.estimate_dc(s, nan_policy=p), False),
    ("estimate_acdc", lambda s, p: tolvuxu.estimate_acdc(s, nan_policy=p), False),
    ("real_fft", lambda s, p: tolvuxu.real_fft(s, nan_policy=p), False),
    ("power_spectrum", lambda s, p: tolvuxu.power_spectrum(s, nan_policy=p), False),
    ("hanning", lambda s, p: tolvuxu.hanning(s, nan_policy=p), False),
    ("cosine_window", lambda s, p: tolvuxu.cosine_window(s, [0.5, 0.5], nan_policy=p), False),
]
WAVE = np.array([0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0])


def with_nan(shape_rows):
    """A block of `shape_rows` rows of the wave (none: 1-D), a NaN at sample 3 of its last row and an
    infinity after it."""
    block = np.tile(WAVE, (shape_rows or 1, 1))
    block[-1, 3], block[-1, 6] = math.nan, -math.inf
    return block if shape_rows else block[0]


@pytest.fixture(params=["compiled", "general"])
def path(request, monkeypatch):
    if request.param == "general":
        monkeypatch.setattr(tolvuxu._native, "fast", None)
    elif tolvuxu._native.fast is None:
        pytest.skip("the compiled calls are not built here")
    return request.param


def flat(result, row=None):
    """A routine's result as one float64 array, of slice `row` of a batch's (None: a 1-D block's)."""
    parts = result if isinstance(result, tuple) else (result,)
    return np.concatenate([np.ravel(np.asarray(part if row is None else np.asarray(part)[row], dtype=float))
                           for part in parts])


@pytest.mark.parametrize("rows", [None, 3], ids=["1-D", "block"])
@pytest.mark.parametrize("name, call, omits", ROUTINES, ids=[r[0] for r in ROUTINES])
def test_every_routine_under_every_policy(path, rows, name, call, omits):
    samples = with_nan(rows)
    where = 3 if rows is None else (rows - 1, 3)
    with pytest.raises(tolvuxu.NonFiniteError) as raised:
        call(samples, "raise")
    assert raised.value.index == where
    what = "y" if "fit" in name else "sample"
    assert f"{what} {where} is nan, not a finite number" in str(raised.value)
    call(samples, "propagate")  # the library's IEEE results, as before
    if omits:
        # The last slice's result is the one of its finite samples alone (a fit: of the points kept).
        last = samples if rows is None else samples[-1]
        finite = np.isfinite(last)
        if "fit" in name:
            alone = (tolvuxu.linear_fit(LINE_X[finite], last[finite]) if name == "linear_fit"
                     else tolvuxu.polyfit(LINE_X[finite], last[finite], 2))
        else:
            alone = call(last[finite], "raise")
        assert_same_bits(flat(call(samples, "omit"), None if rows is None else -1), flat(alone))
    else:
        with pytest.raises(ValueError, match=f"nan_policy='omit' is refused by {name}"):
            call(samples, "omit")
    # Finite samples are measured alike under every policy.
    clean = np.tile(WAVE, (rows, 1)) if rows else WAVE
    assert_same_bits(flat(call(clean, "raise")), flat(call(clean, "propagate")))


def test_the_core_routines_name_the_first_position_in_the_callers_axes():
    block = np.zeros((3, 4))
    block[2, 1], block[1, 3] = math.nan, math.inf
    # Along axis 0 the slices are the columns, scanned in their order: column 1 holds the first.
    with pytest.raises(tolvuxu.NonFiniteError) as along_columns:
        tolvuxu.mean(block, axis=0)
    assert along_columns.value.index == (2, 1)
    with pytest.raises(tolvuxu.NonFiniteError) as flattened:
        tolvuxu.mean(block, axis=None)
    assert flattened.value.index == 7
    # The reported case, with the NaN first: refused, not a NaN for every result.
    with pytest.raises(tolvuxu.NonFiniteError, match="sample 0 is nan"):
        tolvuxu.state_levels([math.nan, 0, 1, 0, 1], 10)
    # x is named before y at the same point.
    with pytest.raises(tolvuxu.NonFiniteError, match="x 1 is inf"):
        tolvuxu.linear_fit([0, math.inf, 2], [0, math.nan, 2])
    with pytest.raises(ValueError, match="nan_policy must be"):
        tolvuxu.mean([1.0], nan_policy=None)
