"""The compiled 1-D calls against the ctypes calls: the same bits, the same refusals, the same out=.

Each case runs twice on the same inputs, once as the package runs it and once with the compiled
calls switched off, and both outcomes (results, the arrays given as out=, or the error raised) must
be alike to the bit.
"""

import os

import numpy as np
import pytest

import tolvuxu
from tolvuxu import _native

from exact import bits

RNG = np.random.default_rng(17)
WAVE = np.where(np.arange(64) % 16 < 8, 0.25, 3.0) + RNG.normal(0.0, 0.01, 64)
CODES = RNG.integers(-(2**31), 2**31, 33, dtype=np.int64).astype(np.int32)
X = np.arange(64.0)
EMPTY = np.empty(0)
FLAT = np.full(16, 2.0)
MISALIGNED = np.frombuffer(b"\0" + WAVE.tobytes(), dtype=np.float64, count=64, offset=1)

# label: a call of fresh inputs, which gives the result and the arrays it may have written.
CASES = {
    "mean": lambda: (tolvuxu.mean(WAVE),),
    "mean of int32": lambda: (tolvuxu.mean(CODES),),
    "mean of nothing": lambda: (tolvuxu.mean(EMPTY),),
    "mean, axis 0": lambda: (tolvuxu.mean(WAVE, axis=0),),
    "mean, axis 1 of 1-D": lambda: (tolvuxu.mean(WAVE, axis=1),),
    "mean, misaligned": lambda: (tolvuxu.mean(MISALIGNED),),
    "mean, strided": lambda: (tolvuxu.mean(WAVE[::3]),),
    "mean, big-endian": lambda: (tolvuxu.mean(WAVE.astype(">f8")),),
    "mean of int64": lambda: (tolvuxu.mean(CODES.astype(np.int64)),),
    "std": lambda: (tolvuxu.std(WAVE),),
    "duty_cycle": lambda: (tolvuxu.duty_cycle(WAVE, 1.5),),
    "duty_cycle, integer threshold": lambda: (tolvuxu.duty_cycle(WAVE, 1),),
    "duty_cycle, text threshold": lambda: (tolvuxu.duty_cycle(WAVE, "1.5"),),
    "duty_cycle of nothing": lambda: (tolvuxu.duty_cycle(EMPTY, 1.5),),
    "state_levels": lambda: tuple(tolvuxu.state_levels(WAVE, 10)),
    "state_levels, default bins": lambda: tuple(tolvuxu.state_levels(WAVE)),
    "state_levels, no bins": lambda: tuple(tolvuxu.state_levels(WAVE, 0)),
    "state_levels, negative bins": lambda: tuple(tolvuxu.state_levels(WAVE, -3)),
    "state_levels, bins beyond 32 bits": lambda: tuple(tolvuxu.state_levels(WAVE, 2**31)),
    "state_levels, float bins": lambda: tuple(tolvuxu.state_levels(WAVE, 10.0)),
    "state_levels, flat": lambda: tuple(tolvuxu.state_levels(FLAT, 10)),
    "estimate_dc": lambda: (tolvuxu.estimate_dc(WAVE),),
    "estimate_dc of nothing": lambda: (tolvuxu.estimate_dc(EMPTY),),
    "estimate_acdc": lambda: tuple(tolvuxu.estimate_acdc(WAVE)),
    "estimate_acdc of nothing": lambda: tuple(tolvuxu.estimate_acdc(EMPTY)),
    "hanning": lambda: (tolvuxu.hanning(WAVE),),
    "hanning of nothing": lambda: (tolvuxu.hanning(EMPTY),),
    "cosine_window": lambda: (tolvuxu.cosine_window(WAVE, np.array([0.42, 0.5, 0.08])),),
    "cosine_window, listed coefficients": lambda: (tolvuxu.cosine_window(WAVE, [0.42, 0.5, 0.08]),),
    "cosine_window, no coefficients": lambda: (tolvuxu.cosine_window(WAVE, EMPTY),),
    "real_fft": lambda: (tolvuxu.real_fft(WAVE),),
    "real_fft of 1": lambda: (tolvuxu.real_fft(WAVE[:1]),),
    "real_fft of nothing": lambda: (tolvuxu.real_fft(EMPTY),),
    "real_fft of 48": lambda: (tolvuxu.real_fft(WAVE[:48]),),
    "power_spectrum": lambda: (tolvuxu.power_spectrum(WAVE),),
    "power_spectrum of nothing": lambda: (tolvuxu.power_spectrum(EMPTY),),
    "power_spectrum of 3": lambda: (tolvuxu.power_spectrum(WAVE[:3]),),
    "linear_fit": lambda: tuple(tolvuxu.linear_fit(X, WAVE)),
    "linear_fit, axis 5 of 1-D points": lambda: tuple(tolvuxu.linear_fit(X, WAVE, axis=5)),
    "linear_fit, lengths apart": lambda: tuple(tolvuxu.linear_fit(X[:10], WAVE)),
    "linear_fit, integer x": lambda: tuple(tolvuxu.linear_fit(np.arange(64), WAVE)),
    "polyfit": lambda: (tolvuxu.polyfit(X, WAVE, 3),),
    "polyfit, order 0": lambda: (tolvuxu.polyfit(X, WAVE, 0),),
    "polyfit, negative order": lambda: (tolvuxu.polyfit(X, WAVE, -1),),
    "polyfit, fewer points than coefficients": lambda: (tolvuxu.polyfit(X[:3], WAVE[:3], 3),),
}


def _in_place(routine, size, out_of):
    """`routine` of a copy of WAVE[:size] into out_of(data): the result and both arrays as they end."""

    def call():
        data = WAVE[:size].copy()
        out = out_of(data)
        try:
            result = routine(data, out=out)
        except Exception as error:
            error.arrays = (data, out)
            raise
        return result, data, out

    return call


OUTS = {
    "a new array": lambda data: np.zeros_like(data),
    "the data itself": lambda data: data,
    "read-only": lambda data: np.frombuffer(np.zeros_like(data).tobytes()),
    "of another shape": lambda data: np.zeros(len(data) + 1),
    "float32": lambda data: np.zeros(len(data), dtype=np.float32),
    "strided": lambda data: np.zeros(2 * len(data))[::2],
}
ROUTINES = {
    "real_fft": tolvuxu.real_fft,
    "power_spectrum": tolvuxu.power_spectrum,
    "hanning": tolvuxu.hanning,
    "cosine_window": lambda data, out: tolvuxu.cosine_window(data, np.array([0.42, 0.5, 0.08]), out=out),
}
for routine_name, routine in ROUTINES.items():
    for out_name, out_of in OUTS.items():
        for size in (64, 48, 0):
            CASES[f"{routine_name} of {size}, out= {out_name}"] = _in_place(routine, size, out_of)


def _outcome(call):
    """What a call gives, as comparable bits: its values, or its error's type, text, code and arrays."""
    try:
        values = call()
    except Exception as error:
        code = getattr(error, "code", None), getattr(error, "function", None)
        arrays = [bits(array).tolist() for array in getattr(error, "arrays", ()) if array is not None]
        return "raised", type(error), str(error), code, arrays
    return "gave", [(type(value), np.asarray(value).dtype, _bits(value)) for value in values]


def _bits(value):
    array = np.asarray(value)
    if array.dtype.kind == "f":
        return bits(array).tolist()
    return array.tolist()


def test_the_suites_run_the_compiled_calls():
    # The build's suites name the extension; it must have loaded, or they would test ctypes alone.
    if os.environ.get("TOLVUXU_FAST"):
        assert _native.fast is not None


@pytest.mark.skipif(_native.fast is None, reason="the compiled calls are not built here")
@pytest.mark.parametrize("label", list(CASES))
def test_compiled_and_ctypes_calls_agree_to_the_bit(label, monkeypatch):
    compiled = _outcome(CASES[label])
    monkeypatch.setattr(_native, "fast", None)
    assert _outcome(CASES[label]) == compiled


@pytest.mark.skipif(_native.fast is None, reason="the compiled calls are not built here")
@pytest.mark.parametrize(
    "label, call",
    [
        ("mean", lambda fast: fast.mean(WAVE, -1)),
        ("mean of int32", lambda fast: fast.mean(CODES, 0)),
        ("std", lambda fast: fast.std(WAVE, -1)),
        ("duty_cycle", lambda fast: fast.duty_cycle(WAVE, 1.5, -1)),
        ("state_levels", lambda fast: fast.state_levels(WAVE, 10, -1)),
        ("estimate_dc", lambda fast: fast.estimate_dc(WAVE, -1)),
        ("estimate_acdc", lambda fast: fast.estimate_acdc(WAVE, -1)),
        ("hanning", lambda fast: fast.hanning(WAVE, -1, None)),
        ("cosine_window", lambda fast: fast.cosine_window(WAVE, WAVE[:3], -1, None)),
        ("real_fft", lambda fast: fast.real_fft(WAVE, -1, None)),
        ("real_fft, out=", lambda fast: fast.real_fft(WAVE, -1, np.empty(64))),
        ("power_spectrum", lambda fast: fast.power_spectrum(WAVE, -1, None)),
        ("linear_fit", lambda fast: fast.linear_fit(X, WAVE)),
        ("polyfit", lambda fast: fast.polyfit(X, WAVE, 3)),
    ],
)
def test_the_common_calls_take_the_compiled_path(label, call):
    # Agreement alone would also hold if every case fell back to ctypes.
    assert call(_native.fast) is not None, label


@pytest.mark.parametrize(
    "call, named",
    [
        (lambda: tolvuxu.state_levels(WAVE, 10), tolvuxu.StateLevels),
        (lambda: tolvuxu.estimate_acdc(WAVE), tolvuxu.ACDC),
        (lambda: tolvuxu.linear_fit(X, WAVE), tolvuxu.LineFit),
    ],
    ids=["state_levels", "estimate_acdc", "linear_fit"],
)
def test_several_results_come_as_their_named_tuple(call, named):
    result = call()
    assert type(result) is named
    assert result == named(*result) and result._asdict().keys() == set(named._fields)


ROWS = np.zeros((4, 8))


@pytest.mark.skipif(_native.fast is None, reason="the compiled calls are not built here")
@pytest.mark.parametrize(
    "call",
    [
        lambda fast: fast.reduce_rows("nTOLVUX100_doubleMean", ROWS, (np.empty(3),), None, 1),
        lambda fast: fast.reduce_rows("nTOLVUX100_doubleMean", ROWS[:, ::2], (np.empty(4),), None, 1),
        lambda fast: fast.reduce_rows("nTOLVUX100_int32Mean", ROWS, (np.empty(4),), None, 1),
        lambda fast: fast.reduce_rows("nTOLVUX100_estimateACDC", ROWS, (np.empty(4),), None, 1),
        lambda fast: fast.reduce_rows("nTOLVUX100_doubleDutyCycleWithThreshold", ROWS, (np.empty(4),), None, 1),
        lambda fast: fast.reduce_rows("nTOLVUX100_realFFT", ROWS, (np.empty(4),), None, 1),
        lambda fast: fast.reduce_rows("printf", ROWS, (np.empty(4),), None, 1),
        lambda fast: fast.transform_rows("nTOLVUX100_realFFT", np.frombuffer(ROWS.tobytes()).reshape(4, 8), None, 1),
        lambda fast: fast.transform_rows("nTOLVUX100_hanning", ROWS, None, 1, np.zeros((4, 7))),
        lambda fast: fast.transform_rows("nTOLVUX100_genCosWin", ROWS, None, 1),
        lambda fast: fast.state_levels_rows(ROWS, 10, np.empty(4), np.empty(4), np.empty(4), np.zeros((4, 9), np.int32), 1),
        lambda fast: fast.fit_rows("nTOLVUX100_linearFitCoefFor", np.zeros((2, 8)), ROWS, (np.empty(4), np.empty(4)), 0, 1),
        lambda fast: fast.fit_rows("nTOLVUX100_polyfit", ROWS[:1], ROWS, (np.zeros((4, 2)),), 2, 1),
    ],
    ids=["outputs too short", "strided block", "int32 mean of doubles", "one output for two", "no thresholds",
         "not a reduction", "no such entry point", "read-only block", "source of another shape",
         "no coefficients", "histograms of other bins", "x of other rows", "coefficients of another order"],
)
def test_the_block_calls_refuse_what_would_reach_outside_the_arrays(call):
    # The package never hands these over; the compiled loop still checks, rather than write past an array.
    with pytest.raises(ValueError):
        call(_native.fast)
