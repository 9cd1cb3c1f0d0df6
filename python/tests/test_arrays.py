"""Arguments as the package hands them to the library: any real dtype and layout converted once to the
same doubles, aligned, the out= array of the in-place routines, and what no entry point could be given."""

import ctypes

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits

SAMPLES = np.array([0.1, 2.5, -3.75, 1e16, 1.0, -1e16, 7.0, 0.3])

LAYOUTS = [
    ("list", lambda a: a.tolist()),
    ("every other of a longer array", lambda a: np.repeat(a, 2)[::2]),
    ("reversed twice", lambda a: a[::-1].copy()[::-1]),
    ("column of a Fortran-ordered matrix", lambda a: np.asfortranarray(np.stack([a, -a], axis=1))[:, 0]),
    ("read-only", lambda a: np.frombuffer(a.tobytes(), dtype=np.float64)),
    ("big-endian", lambda a: a.astype(">f8")),
    ("long double", lambda a: a.astype(np.longdouble)),
]

REDUCTIONS = [
    ("mean", tolvuxu.mean),
    ("std", tolvuxu.std),
    ("duty_cycle", lambda a: tolvuxu.duty_cycle(a, 1.0)),
    ("state_levels", lambda a: tolvuxu.state_levels(a, 10)[:3]),
    ("estimate_acdc", tolvuxu.estimate_acdc),
    ("hanning", tolvuxu.hanning),
    ("cosine_window", lambda a: tolvuxu.cosine_window(a, [0.42, 0.5, 0.08])),
    ("real_fft", tolvuxu.real_fft),
    ("power_spectrum", tolvuxu.power_spectrum),
    ("linear_fit", lambda a: tolvuxu.linear_fit(np.arange(8), a)),
    ("polyfit", lambda a: tolvuxu.polyfit(np.arange(8), a, 3)),
]


@pytest.mark.parametrize("layout, arrange", LAYOUTS, ids=[name for name, _ in LAYOUTS])
@pytest.mark.parametrize("name, reduce", REDUCTIONS, ids=[name for name, _ in REDUCTIONS])
def test_every_layout_gives_the_bits_of_contiguous_doubles(name, reduce, layout, arrange):
    assert_same_bits(np.asarray(reduce(arrange(SAMPLES)), dtype=np.float64), reduce(SAMPLES.copy()), name)


def test_float32_samples_are_widened_exactly():
    narrow = np.array([0.1, 0.2, 0.7], dtype=np.float32)
    assert_same_bits(tolvuxu.std(narrow), tolvuxu.std(narrow.astype(np.float64)))


IN_PLACE = [
    ("hanning", tolvuxu.hanning),
    ("cosine_window", lambda a, out=None: tolvuxu.cosine_window(a, [0.5, 0.5], out=out)),
    ("real_fft", tolvuxu.real_fft),
    ("power_spectrum", tolvuxu.power_spectrum),
]
IN_PLACE_IDS = [name for name, _ in IN_PLACE]


@pytest.mark.parametrize("name, transform", IN_PLACE, ids=IN_PLACE_IDS)
def test_in_place_routines_return_a_new_array_and_keep_the_samples(name, transform):
    samples = SAMPLES.copy()
    result = transform(samples)
    assert result is not samples and result.dtype == np.float64 and result.flags.c_contiguous
    assert_same_bits(samples, SAMPLES, "the caller's samples")


@pytest.mark.parametrize("name, transform", IN_PLACE, ids=IN_PLACE_IDS)
def test_out_receives_the_result_also_in_place(name, transform):
    expected = transform(SAMPLES)
    out = np.full(SAMPLES.size, np.nan)
    assert transform(SAMPLES, out=out) is out
    assert_same_bits(out, expected, "into out")
    samples = SAMPLES.copy()
    assert transform(samples, out=samples) is samples
    assert_same_bits(samples, expected, "in place")


@pytest.mark.parametrize("name, transform", IN_PLACE, ids=IN_PLACE_IDS)
@pytest.mark.parametrize(
    "out, error",
    [
        (np.zeros(8, dtype=np.float32), ValueError),
        (np.zeros(7), ValueError),
        (np.zeros((8, 1)), ValueError),
        (np.frombuffer(bytes(64), dtype=np.float64), ValueError),
        ([0.0] * 8, TypeError),
    ],
    ids=["float32", "short", "two-dimensional", "read-only", "list"],
)
def test_unfit_out_is_refused_before_any_call(name, transform, out, error):
    with pytest.raises(error):
        transform(SAMPLES, out=out)


@pytest.mark.parametrize("layout, arrange", LAYOUTS, ids=[name for name, _ in LAYOUTS])
@pytest.mark.parametrize("name, transform", IN_PLACE, ids=IN_PLACE_IDS)
def test_samples_of_any_layout_reach_out(name, transform, layout, arrange):
    out = np.full(SAMPLES.size, np.nan)
    assert transform(arrange(SAMPLES), out=out) is out
    assert_same_bits(out, transform(SAMPLES), layout)


@pytest.mark.parametrize("name, transform", IN_PLACE, ids=IN_PLACE_IDS)
def test_out_of_any_layout_receives_the_result(name, transform):
    expected = transform(SAMPLES)
    strided = np.full(16, np.nan)
    assert transform(SAMPLES, out=strided[::2]).base is strided
    assert_same_bits(strided[::2], expected, "strided")
    assert_same_bits(strided[1::2], np.full(8, np.nan), "between")


@pytest.mark.parametrize("name, transform", IN_PLACE, ids=IN_PLACE_IDS)
def test_out_of_a_refused_call_holds_the_samples(name, transform):
    samples = np.arange(1.0, 7.0)  # 6: no power of two, refused by the transforms
    out = np.zeros(6)
    if name in ("hanning", "cosine_window"):
        samples, out = np.zeros(0), np.zeros(0)  # windows refuse an empty block
    with pytest.raises(tolvuxu.TolvuxuError) as raised:
        transform(samples, out=out)
    assert raised.value.code == tolvuxu.Status.kStatusInvalidCount
    assert_same_bits(out, samples)


UNFIT_SAMPLES = [
    ("complex", np.array([1 + 1j, 2.0]), TypeError),
    ("text", np.array(["1.0", "2.0"]), TypeError),
    ("boolean", np.array([True, False]), TypeError),
    ("objects", np.array([1.0, None]), TypeError),
    ("scalar", np.float64(1.0), ValueError),
]
ALL_ROUTINES = REDUCTIONS + [("estimate_dc", tolvuxu.estimate_dc)]


@pytest.mark.parametrize("label, samples, error", UNFIT_SAMPLES, ids=[label for label, _, _ in UNFIT_SAMPLES])
@pytest.mark.parametrize("name, reduce", ALL_ROUTINES, ids=[name for name, _ in ALL_ROUTINES])
def test_samples_no_entry_point_takes_are_refused(name, reduce, label, samples, error):
    with pytest.raises(error):
        reduce(samples)


# Lengths beyond a count type, without memory behind them: the length is checked before any copy.
TOO_LONG = [
    ("mean", tolvuxu.mean, 2**32),
    ("std", tolvuxu.std, 2**32),
    ("duty_cycle", lambda a: tolvuxu.duty_cycle(a, 0.0), 2**32),
    # The estimators' count is unsigned, but the window they run takes a signed one.
    ("estimate_dc", tolvuxu.estimate_dc, 2**31),
    ("estimate_acdc", tolvuxu.estimate_acdc, 2**31),
    ("linear_fit", lambda a: tolvuxu.linear_fit(a, a), 2**32),
    ("state_levels", tolvuxu.state_levels, 2**31),
    ("hanning", tolvuxu.hanning, 2**31),
    ("cosine_window", lambda a: tolvuxu.cosine_window(a, [1.0]), 2**31),
    ("real_fft", tolvuxu.real_fft, 2**31),
    ("power_spectrum", tolvuxu.power_spectrum, 2**31),
    ("polyfit", lambda a: tolvuxu.polyfit(a, a, 1), 2**31),
]


@pytest.mark.parametrize("name, reduce, length", TOO_LONG, ids=[name for name, _, _ in TOO_LONG])
def test_more_samples_than_the_count_type_holds_are_refused(name, reduce, length):
    with pytest.raises(ValueError, match="at most"):
        reduce(np.broadcast_to(np.float64(1.0), (length,)))


def unaligned(values):
    """The values as a writeable float64 array one byte past an aligned address, as after an odd header."""
    buffer = bytearray(values.nbytes + 8)
    offset = 1 if np.frombuffer(buffer, dtype=np.uint8).ctypes.data % 8 == 0 else 0
    array = np.frombuffer(buffer, dtype=np.float64, offset=offset + 8 * (offset == 0), count=values.size)
    array[...] = values
    assert array.flags.c_contiguous and not array.flags.aligned
    return array


@pytest.fixture
def addresses(monkeypatch):
    """Every address handed to an entry point during the test, the entry point spied on through `library`."""
    seen = []

    def spy(function):
        def call(*arguments):
            seen.extend(argument.value for argument in arguments if isinstance(argument, ctypes.c_void_p))
            return function(*arguments)

        return call

    for name in tolvuxu._library._ENTRY_POINTS:
        monkeypatch.setattr(tolvuxu.library, name, spy(getattr(tolvuxu.library, name)))
    return seen


@pytest.mark.parametrize("name, reduce", REDUCTIONS, ids=[name for name, _ in REDUCTIONS])
def test_unaligned_arrays_reach_the_library_aligned(addresses, name, reduce):
    result = reduce(unaligned(SAMPLES))
    assert addresses and all(address % 8 == 0 for address in addresses), [hex(a) for a in addresses]
    assert_same_bits(np.asarray(result, dtype=np.float64), reduce(SAMPLES.copy()), name)


@pytest.mark.parametrize("name, transform", IN_PLACE, ids=IN_PLACE_IDS)
def test_unaligned_samples_in_place_give_the_bits_of_aligned_ones(addresses, name, transform):
    samples = unaligned(SAMPLES)
    assert_same_bits(transform(samples, out=samples), transform(SAMPLES))
    assert all(address % 8 == 0 for address in addresses)


@pytest.mark.parametrize("name, reduce", ALL_ROUTINES, ids=[name for name, _ in ALL_ROUTINES])
def test_masked_arrays_are_refused_not_unmasked(name, reduce):
    # Computing on the data would count the value the mask hides.
    masked = np.ma.array(SAMPLES, mask=[0, 0, 0, 0, 0, 0, 0, 1])
    with pytest.raises(TypeError, match="numpy.ma"):
        reduce(masked)


def test_integer_mean_refuses_masked_codes():
    with pytest.raises(TypeError, match="numpy.ma"):
        tolvuxu.mean(np.ma.array([1, 2, 10**9], mask=[0, 0, 1]))
