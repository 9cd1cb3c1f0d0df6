"""Batches: every routine over N-D arrays along any axis, each slice bit for bit the 1-D call, on one
thread or several, the shapes numpy's conventions give, and the refused slice that a batch reports."""

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits
from tolvuxu import Status, TolvuxuError, _native

# Three by four captures of eight two-level samples with a ripple of their own, along axis 1.
SHAPE, AXIS = (3, 8, 4), 1
rng = np.random.default_rng(11)
BLOCKS = np.where(np.arange(8)[None, :, None] % 4 < 2, 0.5, 2.5) + rng.normal(0.0, 0.01, SHAPE)
X = np.linspace(-1.0, 1.0, 8)

# name, the call on samples along `axis`, and which results keep the samples' axis (for moving it last).
ROUTINES = [
    ("mean", lambda a, axis, **kw: tolvuxu.mean(a, axis, **kw), ()),
    ("integer mean", lambda a, axis, **kw: tolvuxu.mean((a * 1000).astype(np.int64), axis, **kw), ()),
    ("std", lambda a, axis, **kw: tolvuxu.std(a, axis, **kw), ()),
    ("duty_cycle", lambda a, axis, **kw: tolvuxu.duty_cycle(a, 1.5, axis, **kw), ()),
    ("state_levels", lambda a, axis, **kw: tolvuxu.state_levels(a, 10, axis, **kw), (3,)),
    ("estimate_dc", lambda a, axis, **kw: tolvuxu.estimate_dc(a, axis, **kw), ()),
    ("estimate_acdc", lambda a, axis, **kw: tolvuxu.estimate_acdc(a, axis, **kw), ()),
    ("hanning", lambda a, axis, **kw: tolvuxu.hanning(a, axis, **kw), (0,)),
    ("cosine_window", lambda a, axis, **kw: tolvuxu.cosine_window(a, [0.42, 0.5, 0.08], axis, **kw), (0,)),
    ("real_fft", lambda a, axis, **kw: tolvuxu.real_fft(a, axis, **kw), (0,)),
    ("power_spectrum", lambda a, axis, **kw: tolvuxu.power_spectrum(a, axis, **kw), (0,)),
    ("linear_fit, x shared", lambda a, axis, **kw: tolvuxu.linear_fit(X, a, axis, **kw), ()),
    ("linear_fit, x per capture", lambda a, axis, **kw: tolvuxu.linear_fit(a**2, a, axis, **kw), ()),
    ("polyfit", lambda a, axis, **kw: tolvuxu.polyfit(X, a, 2, axis, **kw), (0,)),
]
IDS = [name for name, _, _ in ROUTINES]


def results(value, axis, keeping):
    """The results as a list of arrays, those that keep the samples' axis with it moved last."""
    parts = list(value) if isinstance(value, tuple) else [value]
    return [np.moveaxis(np.asarray(part), axis, -1) if k in keeping else np.asarray(part) for k, part in enumerate(parts)]


@pytest.mark.parametrize("workers", [None, 3, -1], ids=["one thread", "three workers", "every CPU"])
@pytest.mark.parametrize("name, call, keeping", ROUTINES, ids=IDS)
def test_every_slice_is_bit_for_bit_the_one_dimensional_call(name, call, keeping, workers):
    batch = results(call(BLOCKS, AXIS, workers=workers), AXIS, keeping)
    for index in np.ndindex(SHAPE[0], SHAPE[2]):
        capture = BLOCKS[index[0], :, index[1]]
        for k, (whole, single) in enumerate(zip(batch, results(call(capture, -1), -1, keeping))):
            assert_same_bits(whole[index], single, f"{name} result {k} of slice {index}")


@pytest.mark.parametrize("name, call, keeping", ROUTINES, ids=IDS)
def test_shapes_follow_numpy(name, call, keeping):
    outcome = call(BLOCKS, AXIS)
    parts = list(outcome) if isinstance(outcome, tuple) else [outcome]
    for k, part in enumerate(parts):
        if k not in keeping:
            assert np.shape(part) == (3, 4), f"{name} result {k}: the axis is dropped"
        else:
            assert np.shape(part)[0] == 3 and np.shape(part)[2] == 4, f"{name} result {k}: its own axis in place"


@pytest.mark.parametrize("axis", [0, 1, -1])
def test_any_axis_matches_the_slices_taken_along_it(axis):
    moved = np.moveaxis(BLOCKS[:2], axis, -1)
    expected = np.array([tolvuxu.real_fft(row) for row in moved.reshape(-1, moved.shape[-1])]).reshape(moved.shape)
    assert_same_bits(np.moveaxis(tolvuxu.real_fft(BLOCKS[:2], axis), axis, -1), expected)


def test_out_of_a_batch_along_another_axis_receives_the_result():
    out = np.full(SHAPE, np.nan)
    assert tolvuxu.power_spectrum(BLOCKS, AXIS, out=out) is out
    assert_same_bits(out, tolvuxu.power_spectrum(BLOCKS, AXIS))


@pytest.mark.parametrize("workers", [None, 2])
def test_a_refused_slice_raises_for_the_batch(workers):
    blocks = BLOCKS.copy()
    blocks[2, :, 1] = 1.5  # flat
    blocks[1, :, 3] = 1.5
    with pytest.raises(TolvuxuError) as raised:
        tolvuxu.state_levels(blocks, 10, AXIS, workers=workers)
    assert raised.value.code is Status.kStatusFlatSignal


def test_empty_batches_and_empty_slices():
    assert tolvuxu.mean(np.zeros((0, 5))).shape == (0,)
    assert np.isnan(tolvuxu.mean(np.zeros((2, 0)))).all()


# Every routine that takes axis and workers, on samples of any layout.
CALLS = [
    ("mean", lambda a, **kw: tolvuxu.mean(a, **kw)),
    ("std", lambda a, **kw: tolvuxu.std(a, **kw)),
    ("duty_cycle", lambda a, **kw: tolvuxu.duty_cycle(a, 1.5, **kw)),
    ("state_levels", lambda a, **kw: tolvuxu.state_levels(a, 10, **kw)),
    ("estimate_dc", lambda a, **kw: tolvuxu.estimate_dc(a, **kw)),
    ("estimate_acdc", lambda a, **kw: tolvuxu.estimate_acdc(a, **kw)),
    ("hanning", lambda a, **kw: tolvuxu.hanning(a, **kw)),
    ("cosine_window", lambda a, **kw: tolvuxu.cosine_window(a, [0.5, 0.5], **kw)),
    ("real_fft", lambda a, **kw: tolvuxu.real_fft(a, **kw)),
    ("power_spectrum", lambda a, **kw: tolvuxu.power_spectrum(a, **kw)),
    ("linear_fit", lambda a, **kw: tolvuxu.linear_fit(X, a, **kw)),
    ("polyfit", lambda a, **kw: tolvuxu.polyfit(X, a, 2, **kw)),
]
# The same eight samples by every path: the compiled 1-D call, the general one (a list, a strided
# view, float32), and batches, compiled (float64 rows) or general (float32).
SAMPLES = BLOCKS[0, :, 0]
LAYOUTS = [
    ("1-D float64", lambda: SAMPLES.copy()),
    ("list", lambda: SAMPLES.tolist()),
    ("strided", lambda: np.repeat(SAMPLES, 2)[::2]),
    ("1-D float32", lambda: SAMPLES.astype(np.float32)),
    ("batch", lambda: np.stack([SAMPLES, SAMPLES])),
    ("float32 batch", lambda: np.stack([SAMPLES, SAMPLES]).astype(np.float32)),
]


@pytest.mark.parametrize(
    "argument, error, message",
    [
        ({"workers": 0}, ValueError, "workers is 0; it must not be 0, nor count below -"),
        ({"workers": -10**6}, ValueError, "workers is -1000000"),
        ({"workers": 1.5}, TypeError, "workers must be an integer or None, not float"),
        ({"workers": "2"}, TypeError, "workers must be an integer or None, not str"),
        ({"workers": True}, TypeError, "workers must be an integer or None, not bool"),
        ({"axis": 5}, np.AxisError, "axis 5 is out of bounds"),
        ({"axis": -3}, np.AxisError, "axis -3 is out of bounds"),
        ({"axis": 0.0}, TypeError, "axis must be an integer, not float"),
        ({"axis": False}, TypeError, "axis must be an integer, not bool"),
        ({"axis": np.True_}, TypeError, "axis must be an integer, not bool"),
        ({"workers": np.int64(2), "axis": np.int64(-1)}, None, None),
    ],
    ids=["workers 0", "workers below every CPU", "fractional workers", "text workers", "workers True", "axis beyond",
         "axis before", "float axis", "axis False", "numpy bool axis", "numpy integers"],
)
def test_axis_and_workers_are_held_to_one_rule_on_every_path(argument, error, message, monkeypatch):
    compiled = _native.fast is not None
    differing = []
    for fast in ([True, False] if compiled else [False]):
        if not fast:
            monkeypatch.setattr(_native, "fast", None)
        for layout, samples in LAYOUTS:
            for name, call in CALLS:
                where = f"{name} on {layout}{'' if fast else ', without the compiled calls'}"
                try:
                    call(samples(), **argument)
                except Exception as raised:  # noqa: BLE001 - every outcome is compared
                    if error is None or type(raised) is not error or message not in str(raised):
                        differing.append(f"{where}: {type(raised).__name__}: {raised}")
                else:
                    if error is not None:
                        differing.append(f"{where}: accepted")
    assert not differing, "\n".join(differing)


# A batch big enough that the compiled loop spreads it over threads (small ones stay on one).
WIDE = np.where(np.arange(4096) % 64 < 32, 0.5, 2.5) + rng.normal(0.0, 0.01, (512, 4096))


@pytest.mark.parametrize(
    "name, call",
    [
        ("real_fft", lambda a, **kw: tolvuxu.real_fft(a, **kw)),
        ("cosine_window", lambda a, **kw: tolvuxu.cosine_window(a, [0.42, 0.5, 0.08], **kw)),
        ("std", lambda a, **kw: tolvuxu.std(a, **kw)),
        ("state_levels", lambda a, **kw: tolvuxu.state_levels(a, 16, **kw)),
        ("linear_fit", lambda a, **kw: tolvuxu.linear_fit(np.arange(4096.0), a, **kw)),
    ],
    ids=lambda value: value if isinstance(value, str) else "",
)
def test_threads_of_a_large_batch_give_the_serial_bits(name, call):
    serial = results(call(WIDE), -1, ())
    for row in (0, 511):
        for k, (whole, single) in enumerate(zip(serial, results(call(WIDE[row]), -1, ()))):
            assert_same_bits(whole[row], single, f"{name} result {k} of row {row}")
    for workers in (4, 16):
        for k, (part, alone) in enumerate(zip(results(call(WIDE, workers=workers), -1, ()), serial)):
            assert_same_bits(part, alone, f"{name} result {k}, {workers} workers")


@pytest.mark.parametrize("flat_rows", [[500], [3, 300, 511]], ids=["in the last run", "in several runs"])
def test_a_refusal_in_any_run_of_threads_is_raised(flat_rows):
    blocks = WIDE.copy()
    blocks[flat_rows] = 1.5
    with pytest.raises(TolvuxuError) as raised:
        tolvuxu.state_levels(blocks, 16, workers=8)
    assert raised.value.code is Status.kStatusFlatSignal


def test_duty_cycle_takes_a_threshold_per_slice():
    low, high, _, _ = tolvuxu.state_levels(BLOCKS, 10, AXIS)
    middles = (low + high) / 2
    batch = tolvuxu.duty_cycle(BLOCKS, middles, AXIS)
    for index in np.ndindex(3, 4):
        capture = BLOCKS[index[0], :, index[1]]
        assert_same_bits(batch[index], tolvuxu.duty_cycle(capture, float(middles[index])), f"slice {index}")
    # Broadcast as numpy broadcasts: a column of thresholds for each of the three, one row of four.
    levels = np.array([[0.4], [1.5], [2.6]])
    assert_same_bits(tolvuxu.duty_cycle(BLOCKS, levels, AXIS), tolvuxu.duty_cycle(BLOCKS, np.broadcast_to(levels, (3, 4)), AXIS))
    # One capture, several thresholds: a fraction for each.
    capture = BLOCKS[0, :, 0]
    assert_same_bits(tolvuxu.duty_cycle(capture, [0.4, 1.5]), [tolvuxu.duty_cycle(capture, 0.4), tolvuxu.duty_cycle(capture, 1.5)])
    with pytest.raises(ValueError):
        tolvuxu.duty_cycle(BLOCKS, np.zeros(3), AXIS)
    with pytest.raises(TypeError):
        tolvuxu.duty_cycle(BLOCKS, np.array(["1.5"]), AXIS)


@pytest.mark.parametrize(
    "name, call",
    [
        ("mean", lambda a, axis: tolvuxu.mean(a, axis)),
        ("integer mean", lambda a, axis: tolvuxu.mean((a * 1000).astype(np.int64), axis)),
        ("std", lambda a, axis: tolvuxu.std(a, axis)),
        ("duty_cycle", lambda a, axis: tolvuxu.duty_cycle(a, 1.5, axis)),
        ("estimate_dc", lambda a, axis: tolvuxu.estimate_dc(a, axis)),
        ("estimate_acdc", lambda a, axis: tolvuxu.estimate_acdc(a, axis)),
        ("state_levels", lambda a, axis: tolvuxu.state_levels(a, 10, axis)),
    ],
    ids=lambda value: value if isinstance(value, str) else "",
)
def test_axis_none_reduces_the_flattened_array(name, call):
    whole, flat = call(BLOCKS, None), call(BLOCKS.ravel(), -1)
    assert isinstance(whole[0] if isinstance(whole, tuple) else whole, float), f"{name}: one figure for the array"
    for k, (part, alone) in enumerate(zip(results(whole, -1, ()), results(flat, -1, ()))):
        assert_same_bits(part, alone, f"{name} result {k}")
