"""Transitions and pulses: a sampled trapezoid against its closed forms evaluated with numpy, a noisy
pulse train against numpy's own reading of its mid-level crossings, the tool's bits, and the
refusals."""

import json
import os
import subprocess

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits

TOOL = os.path.join(os.environ.get("TOLVUXU_TEST_BUILD_DIR", ""), "bin", "tolvux")
needs_tool = pytest.mark.skipif(not os.path.exists(TOOL), reason="needs the tolvux tool of TOLVUXU_TEST_BUILD_DIR")

# From A to B: each period starts at DELAY + m PERIOD with a rise over RISE samples, the high state
# for HIGH, a fall over FALL, then the low state; COUNT periods, ending in the low state.
A, B, RISE, HIGH, FALL, PERIOD, DELAY, COUNT = -0.25, 1.5, 9.6, 17.3, 14.2, 61.7, 4.45, 6


def trapezoid():
    u = np.mod(np.arange(int(DELAY + COUNT * PERIOD) - 2) - DELAY, PERIOD)
    return np.interp(u, [0, RISE, RISE + HIGH, RISE + HIGH + FALL, PERIOD], [A, B, B, A, A])


@pytest.mark.parametrize("levels", [None, (A, B)], ids=["histogram levels", "given levels"])
def test_trapezoid_matches_its_closed_forms(levels):
    found = tolvuxu.pulse_measurements(trapezoid(), levels=levels, rate=1e3)
    t = found.transitions
    assert len(t) == 2 * COUNT and t["polarity"].tolist() == [1, -1] * COUNT
    starts = DELAY + PERIOD * np.arange(COUNT)
    for key, fraction in (("low_instant", 0.1), ("mid_instant", 0.5), ("high_instant", 0.9)):
        level = found.low + fraction * found.amplitude
        rises = starts + (level - A) / (B - A) * RISE
        falls = starts + RISE + HIGH + (B - level) / (B - A) * FALL
        np.testing.assert_allclose(t[key][0::2], rises, rtol=0, atol=1e-9, err_msg=key)
        np.testing.assert_allclose(t[key][1::2], falls, rtol=0, atol=1e-9, err_msg=key)
    scale = 0.8 * found.amplitude / (B - A)
    np.testing.assert_allclose(t["duration"], np.tile([scale * RISE, scale * FALL], COUNT), rtol=0, atol=1e-9)
    np.testing.assert_allclose(t["duration_seconds"], t["duration"] / 1e3, rtol=1e-15)
    np.testing.assert_allclose(t["period"][:-2], PERIOD, rtol=0, atol=1e-9)
    level = found.low + 0.5 * found.amplitude
    positive = RISE + HIGH + (B - level) / (B - A) * FALL - (level - A) / (B - A) * RISE
    np.testing.assert_allclose(found.positive_width, positive, rtol=0, atol=1e-9)
    assert abs(found.period - PERIOD) < 1e-9 and abs(found.frequency_hz - 1e3 / PERIOD) < 1e-9
    # Within the histogram's resolution of the true 10-90 % rise time.
    assert abs(found.rise_time - 0.8 * RISE) <= 0.01 * 0.8 * RISE
    if levels is not None:
        assert (found.low, found.high, found.bins) == (A, B, 0)


def test_noisy_train_period_is_that_of_its_mid_level_crossings():
    rng = np.random.default_rng(7)
    samples = trapezoid() + rng.normal(0.0, 0.002, len(trapezoid()))
    found = tolvuxu.pulse_measurements(samples, rate=2.5e6)
    # numpy's reading: each crossing of the mid reference level, interpolated between its samples.
    x, level = samples, found.mid_reference
    up = np.flatnonzero((x[:-1] < level) & (x[1:] >= level)) + 1
    down = np.flatnonzero((x[:-1] > level) & (x[1:] <= level)) + 1
    assert len(up) == len(down) == COUNT
    crossings = np.sort(np.concatenate([k - 1 + (level - x[k - 1]) / (x[k] - x[k - 1]) for k in (up, down)]))
    np.testing.assert_allclose(found.transitions["mid_instant"], crossings, rtol=1e-15)
    periods = crossings[2:] - crossings[:-2]
    assert found.periods == len(periods)
    np.testing.assert_allclose(found.period, periods.mean(), rtol=1e-12)
    np.testing.assert_allclose(found.frequency_hz, 2.5e6 / periods.mean(), rtol=1e-12)
    assert abs(found.period - PERIOD) < 0.05


@needs_tool
def test_the_tool_prints_the_same_bits(tmp_path):
    path = tmp_path / "pulse.txt"
    samples = trapezoid()
    path.write_text("\n".join(repr(v) for v in samples) + "\n")
    found = tolvuxu.pulse_measurements(samples, reference_levels=(20, 50, 80), window=4, rate=1e3)
    done = subprocess.run([TOOL, "pulse", "--json", "--exact", "--reference-levels", "20,50,80", "--window", "4",
                           "--rate", "1000", str(path)], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    printed = json.loads(done.stdout)
    for key, mine in (("rise_time", found.rise_time), ("overshoot", found.overshoot), ("period_s", found.period_seconds),
                      ("frequency", found.frequency_hz), ("low", found.low)):
        assert_same_bits(mine, float.fromhex(printed[key]), key)
    table = printed["transitions"]
    for key in ("mid_instant", "duration", "preshoot", "undershoot"):
        values = np.array([float.fromhex(v) for v in table[key]])
        assert_same_bits(np.nan_to_num(found.transitions[key]), np.nan_to_num(values), key)


REFUSALS = [
    ("flat", [1.0] * 8, {}, "TOLVM_ERROR_REFUSED", "kStatusFlatSignal"),
    ("NaN", [0.0, 1.0, np.nan, 0.0], {}, "TOLVM_ERROR_BAD_INPUT", "sample 2 is nan"),
    ("no transition", [0.0, 0.3, 0.4, 0.1], {"levels": (0.0, 1.0)}, "TOLVM_ERROR_BAD_INPUT", "no transition"),
    ("out of order", [0.0, 1.0, 0.0], {"reference_levels": (10, 90, 50)}, "TOLVM_ERROR_INVALID_ARGUMENT", "10, 90, 50"),
    ("beyond 100", [0.0, 1.0, 0.0], {"reference_levels": (10, 50, 101)}, "TOLVM_ERROR_INVALID_ARGUMENT", "state bands"),
]


@pytest.mark.parametrize("label, samples, options, name, message", REFUSALS, ids=[row[0] for row in REFUSALS])
def test_refusals(label, samples, options, name, message):
    with pytest.raises(tolvuxu.MeasurementError) as raised:
        tolvuxu.pulse_measurements(samples, **options)
    assert raised.value.name == name and message in raised.value.message
