"""The measurements through the package give the bits that the tolvux tool prints for the same file:
a table of captures (a CSV file with a header read by column name, plain text, raw s16le frames, a
column of an .npy array, a WAV file where the build reads one) run through `tolvux COMMAND --json --exact` and through the
package, every figure compared bit for bit. Then the errors as both report them, and a block
through sine_test(axis=...) against its 1-D calls."""

import json
import math
import os
import pickle
import re
import subprocess
import wave

import numpy as np
import pytest

import tolvuxu
from exact import assert_same_bits

TOOL = os.path.join(os.environ.get("TOLVUXU_TEST_BUILD_DIR", ""), "bin", "tolvux")
needs_tool = pytest.mark.skipif(not os.path.exists(TOOL), reason="needs the tolvux tool of TOLVUXU_TEST_BUILD_DIR")

N = 256
RATE = 8000
# A tone in bin 37 of 1024 samples, for the tables of peaks and harmonics.
TONE = np.sin(2 * np.pi * 37 * np.arange(1024) / 1024)


def tone(n=N, cycles=10.3, amplitude=0.7, offset=0.05):
    """An off-bin sine with a small third harmonic and an offset: every figure of the tests is non-trivial."""
    k = np.arange(n)
    return offset + amplitude * np.sin(2 * np.pi * cycles * k / n) + 0.01 * np.sin(2 * np.pi * 3 * cycles * k / n)


@pytest.fixture(scope="module")
def captures(tmp_path_factory):
    """Each capture: a label, the file, the tool's options that read it, and read_capture's."""
    folder = tmp_path_factory.mktemp("captures")
    signal = tone()
    made = []
    csv = folder / "volts.csv"
    csv.write_text("time,volts\n" + "".join(f"{k / RATE!r},{value!r}\n" for k, value in enumerate(signal)))
    made.append(("csv by column name", csv, ["--column", "volts"], {"column": "volts"}))
    text = folder / "plain.txt"
    text.write_text("# one block\n" + "\n".join(" ".join(f"{v!r}" for v in row) for row in signal.reshape(-1, 8)) + "\n")
    made.append(("plain text", text, [], {}))
    codes = np.round(signal * 20000).astype("<i2")
    raw = folder / "codes.raw"
    raw.write_bytes(codes.tobytes())
    made.append(("raw s16le", raw, ["--format", "s16le"], {"format": "s16le"}))
    array = folder / "codes.npy"
    np.save(array, np.stack([codes // 2, codes], axis=1))
    made.append(("npy column 2", array, ["--column", "2"], {"column": 2}))
    if tolvuxu.reads_wav():
        sound = folder / "tone.wav"
        with wave.open(str(sound), "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(np.stack([codes, codes // 2], axis=1).astype("<i2").tobytes())
        made.append(("wav channel 2", sound, ["--channel", "2"], {"channel": 2}))
    return made


def tool_json(*arguments):
    done = subprocess.run([TOOL, *map(str, arguments), "--json", "--exact"], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def value(figure):
    """A figure as the tool's --exact prints it: a hexadecimal float, inf or nan, or an integer."""
    if isinstance(figure, str):
        return float.fromhex(figure)
    return figure


def assert_figures(actual, printed, names, label):
    """Every figure the tool printed under `names` (tool's key -> the package's value), to the bit."""
    for key, mine in names.items():
        if key not in printed:
            continue
        expected = np.array([value(figure) for figure in printed[key]]) if isinstance(printed[key], list) else value(printed[key])
        both_nan = np.isnan(np.asarray(expected, dtype=float)) & np.isnan(np.asarray(mine, dtype=float))
        assert_same_bits(np.where(both_nan, 0.0, mine), np.where(both_nan, 0.0, expected), f"{label}: {key}")


def read(path, options):
    return tolvuxu.read_capture(path, **options)


@needs_tool
def test_statistics_have_the_tools_bits(captures):
    for label, path, tool_options, options in captures:
        summary = tolvuxu.summarize(read(path, options), bins=50)
        printed = tool_json("stats", "--bins", 50, *tool_options, path)
        assert_figures(summary, printed, {name: getattr(summary, name) for name in tolvuxu.Summary._fields}, label)


@needs_tool
@pytest.mark.parametrize("window, extra", [("none", {}), ("hanning", {"interpolate": False}), ("none", {"every_bin": True})])
def test_spectrum_peaks_have_the_tools_bits(captures, window, extra):
    flags = (["--hanning"] if window == "hanning" else []) + (["--no-interpolate"] if "interpolate" in extra else [])
    flags += ["--all"] if extra.get("every_bin") else ["--bin-power"]
    for label, path, tool_options, options in captures:
        capture = read(path, options)
        # A capture's own rate (the WAV file's) is taken where none is given; the others get one.
        rate = None if capture.rate else 1000.0
        spectrum = tolvuxu.find_peaks(capture, window=window, peaks=3, rate=rate, **extra)
        # Every bin is the whole table: --all takes no count of peaks.
        peaks = [] if extra.get("every_bin") else ["--peaks", 3]
        printed = tool_json("spectrum", *peaks, *flags, *(["--rate", 1000] if rate else []), *tool_options, path)
        assert spectrum.samples == printed["samples"] == N
        table = printed["bins" if "bins" in printed else "peaks"]
        assert len(table["power"]) == spectrum.peaks.power.size > 0, label
        assert_figures(spectrum, printed, {"dc_power": spectrum.dc_power}, label)
        assert_figures(spectrum, table, {"bin": spectrum.peaks.bin, "position": spectrum.peaks.position,
                                         "frequency": spectrum.peaks.frequency, "power": spectrum.peaks.power,
                                         "db": spectrum.peaks.decibels}, label)


@needs_tool
@pytest.mark.parametrize("window", ["none", "hanning", "blackman-harris-7"])
def test_spectrum_tones_have_the_tools_bits(captures, window):
    for label, path, tool_options, options in captures:
        capture = read(path, options)
        rate = None if capture.rate else 1000.0
        found = tolvuxu.find_tones(capture, window=window, peaks=3, rate=rate)
        printed = tool_json("spectrum", "--peaks", 3, "--window", window, *(["--rate", 1000] if rate else []), *tool_options, path)
        assert printed["power_basis"] == "tone (window gain and scalloping corrected)"
        table = printed["peaks"]
        assert len(table["power"]) == found.tones.power.size > 0, label
        assert_figures(found, printed, {"dc_power": found.dc_power}, label)
        assert_figures(found, table, {name: getattr(found.tones, name) for name in found.tones._fields if name != "decibels"}
                       | {"db": found.tones.decibels}, label)


@needs_tool
def test_a_length_no_power_of_two_has_the_tools_bits(tmp_path):
    path = tmp_path / "second.txt"
    path.write_text("\n".join(map(repr, tone(n=3000).tolist())) + "\n")
    for length in ("prefix", "zero-pad"):
        found = tolvuxu.find_tones(tolvuxu.read_capture(path), peaks=2, window="hanning", length=length)
        printed = tool_json("spectrum", "--peaks", 2, "--window", "hanning", "--length", length, path)
        assert printed["samples"] == found.samples == {"prefix": 2048, "zero-pad": 4096}[length]
        assert_figures(found, printed["peaks"], {"position": found.tones.position, "power": found.tones.power}, length)
    test = tolvuxu.sine_test(tolvuxu.read_capture(path), length="prefix")
    printed = tool_json("sine", "--length", "prefix", path)
    assert printed["length"] == "the first 2048 of 3000 samples"
    assert_figures(test, printed, {"enob": test.enob, "sinad_db": test.sinad_db}, "sine")


@needs_tool
def test_a_full_scale_given_for_text_has_the_tools_bits(captures):
    for label, path, tool_options, options in captures:
        capture = read(path, options)
        if capture.full_scale:
            continue  # scaled to full scale 1.0 already: the tool refuses --full-scale there
        found = tolvuxu.find_tones(capture, window="hanning", peaks=2, full_scale=0.8)
        printed = tool_json("spectrum", "--peaks", 2, "--window", "hanning", "--full-scale", 0.8, *tool_options, path)
        assert value(printed["full_scale"]) == 0.8
        assert_figures(found, printed["peaks"], {"power": found.tones.power, "db": found.tones.decibels}, label)
        test = tolvuxu.sine_test(capture, harmonics=3, full_scale=0.8)
        printed = tool_json("sine", "--harmonics", 3, "--full-scale", 0.8, *tool_options, path)
        assert_figures(test, printed, {name: getattr(test, name) for name in ("sinad_dbfs", "snr_dbfs", "enob_fs", "fundamental_db")}, label)
        assert test.enob_fs == pytest.approx(test.enob + 20 * math.log10(0.8 / test.amplitude) / 6.02, abs=1e-9)


@needs_tool
@pytest.mark.parametrize("window", ["blackman-harris-7", "blackman-harris", "hanning"])
def test_sine_test_has_the_tools_bits_with_its_harmonics(captures, window):
    for label, path, tool_options, options in captures:
        capture = read(path, options)
        test = tolvuxu.sine_test(capture, window=window, harmonics=3)
        printed = tool_json("sine", "--window", window, "--harmonics", 3, *tool_options, path)
        assert (test.samples, test.lobe_bins) == (printed["samples"], printed["lobe_bins"])
        assert_figures(test, printed, {name: getattr(test, name) for name in tolvuxu.SineTest._fields[2:-1]}, label)
        harmonics = test.harmonics
        assert harmonics.order.tolist() == printed["harmonics"]["order"] == [2, 3, 4]
        assert_figures(test, printed["harmonics"], {name: getattr(harmonics, name) for name in harmonics._fields[1:]}, label)


@needs_tool
@pytest.mark.parametrize("frequency", [None, 10.3 / N * RATE])
def test_sine_fit_has_the_tools_bits(captures, frequency):
    # The tool's keys, and the package's names where they differ.
    names = {"frequency_cycles_per_sample": "frequency", "frequency_hz": "frequency_hz", "iterations": "iterations",
             "amplitude": "amplitude", "offset": "offset", "phase_radians": "phase", "cosine_term": "a",
             "sine_term": "b", "residual_rms": "residual_rms", "enob_re_amplitude": "enob",
             "enob_re_full_scale": "enob_full_scale"}
    for label, path, tool_options, options in captures:
        capture = read(path, options)
        rate = None if capture.rate else RATE
        fit = tolvuxu.sine_fit(capture, frequency, rate)
        given = ["--frequency", frequency] if frequency else []
        printed = tool_json("sine", "--method", "fit", *given, *(["--rate", rate] if rate else []), *tool_options, path)
        assert fit.samples == printed["samples"] == N
        assert ("enob_re_full_scale" in printed) == capture.full_scale, label
        assert_figures(fit, printed, {key: getattr(fit, name) for key, name in names.items()}, label)


@needs_tool
@pytest.mark.parametrize("order, scaled", [(None, False), (0, False), (3, False), (3, True)])
def test_fit_residuals_have_the_tools_bits(captures, order, scaled):
    path = captures[0][1]
    x, y = tolvuxu.read_capture(path, columns=["time", "volts"])
    fit = tolvuxu.fit_residuals(x.samples, y.samples, order=order, scaled=scaled)
    summary, listed = tool_json("fit", "--columns", "time,volts", "--residuals", *(["--order", order] if order is not None else []),
                                *(["--scaled"] if scaled else []), path)
    names = ["slope", "intercept", "residual_rms", "largest_residual", "largest_residual_x", "r_squared",
             "residual_standard_error", "degrees_of_freedom", "condition_number"]
    names += ["scaled_low", "scaled_high"] if scaled else []
    names += ["slope_uncertainty", "intercept_uncertainty"] if order is None else []
    figures = {name: getattr(fit, name) for name in names}
    assert set(names[6:]) <= set(summary)
    assert_figures(fit, summary, figures, f"order {order}")
    assert fit.points == summary["points"] == N
    if order is None:
        assert fit.coefficients is None and fit.order is None
    else:
        assert math.isnan(fit.slope) and fit.order == order
        columns = {"coefficient": fit.coefficients, "uncertainty": fit.uncertainties}
        if scaled:
            columns["scaled_coefficient"] = fit.scaled_coefficients
        assert_figures(fit, summary["coefficients"], columns, f"order {order}")
    assert_figures(fit, listed["residuals"], {"x": x.samples, "y": y.samples, "fitted": fit.fitted,
                                              "residual": fit.residuals}, f"order {order}")


def tool_error(*arguments):
    done = subprocess.run([TOOL, *map(str, arguments)], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stderr


# Faults in the input, each a file and how it is read: the package's error is the tool's message.
BAD_INPUT = [
    ("not a number", "1.0\n2.0\n1e\n", {}, []),
    ("no column of that name", "time,volts\n0,1\n", {"column": "amps"}, ["--column", "amps"]),
    ("a row short of the column", "1 2\n3\n", {"column": 2}, ["--column", "2"]),
    ("no samples", "# nothing\n", {}, []),
    ("a malformed number on the first line", "1e\n2\n3\n4\n", {}, []),
    ("two columns and none chosen", "time,volts\n0,1\n1,2\n", {}, []),
    ("pairs a line and none chosen", "0,1\n1,2\n", {}, []),
    ("a comma not asked to be a decimal point", "1,5;2,6\n", {"delimiter": ";"}, ["--delimiter", "semicolon"]),
]


@needs_tool
@pytest.mark.parametrize("label, text, options, flags", BAD_INPUT, ids=[row[0] for row in BAD_INPUT])
def test_bad_input_is_the_tools_message_with_file_and_line(tmp_path, label, text, options, flags):
    path = tmp_path / "capture.txt"
    path.write_text(text)
    with pytest.raises(tolvuxu.MeasurementError) as raised:
        tolvuxu.read_capture(path, **options)
    error = raised.value
    assert (error.name, error.code, error.status) == ("TOLVM_ERROR_BAD_INPUT", 2, 0)
    status, stderr = tool_error("stats", *flags, path)
    assert status == 1 and stderr == f"tolvux: {error.message}\n"
    assert str(path) in error.message


@needs_tool
def test_a_refusal_carries_the_cores_status_and_the_tool_places_it(tmp_path):
    path = tmp_path / "six.txt"
    path.write_text("1 2 3 4 5 6\n")
    with pytest.raises(tolvuxu.MeasurementError) as raised:
        tolvuxu.find_peaks(tolvuxu.read_capture(path))
    error = raised.value
    assert (error.name, error.status) == ("TOLVM_ERROR_REFUSED", tolvuxu.Status.kStatusInvalidCount)
    assert error.message.startswith("nTOLVUX100_computeSpectrum refused 6 samples")
    status, stderr = tool_error("spectrum", path)
    assert status == 3 and stderr == f"tolvux: {path}:1: {error.message}\n"
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), copy.name, copy.message, copy.status) == (type(error), error.name, error.message, error.status)


@needs_tool
@pytest.mark.parametrize("samples, threshold", [([5.000012] * 4, None), ([5.000012] * 4, 5.0), ([3.0], None)],
                         ids=["steady", "steady with a threshold", "one sample"])
def test_figures_without_a_value_are_the_tools_nulls_with_its_reasons(tmp_path, samples, threshold):
    path = tmp_path / "steady.txt"
    path.write_text("".join(f"{x!r}\n" for x in samples))
    summary = tolvuxu.summarize(samples, threshold=threshold)
    printed = tool_json("stats", *(["--threshold", threshold] if threshold is not None else []), path)
    assert summary.unavailable == printed["unavailable"] and summary.unavailable
    for name in tolvuxu.Summary._fields[:-1]:
        if name in summary.unavailable:
            assert printed[name] is None and np.isnan(getattr(summary, name)), name
        else:
            assert_same_bits(getattr(summary, name), value(printed[name]), name)
    # The mean of a steady reading stands, as numpy has it.
    assert summary.mean == np.mean(samples)


def test_r_squared_has_no_value_where_y_has_no_variance():
    x = np.arange(6.0)
    fits = [tolvuxu.fit_residuals(x, np.full(6, 7.25), order=order) for order in (None, 1, 2)]
    for fit in fits:
        assert np.isnan(fit.r_squared) and fit.r_squared_unavailable == fits[0].r_squared_unavailable != ""
    assert tolvuxu.fit_residuals(x, x * x).r_squared_unavailable == ""


@pytest.mark.parametrize("points, order", [(2, None), (3, 2), (4, 2)], ids=["line of 2", "quadratic of 3", "quadratic of 4"])
def test_uncertainties_have_no_value_without_degrees_of_freedom(points, order):
    x = np.arange(float(points))
    fit = tolvuxu.fit_residuals(x, np.exp(x), order=order)
    if fit.degrees_of_freedom == 0:
        assert fit.uncertainty_unavailable == f"no degrees of freedom: {points} points for {points} coefficients"
        assert np.isnan(fit.residual_standard_error) and np.isnan(fit.uncertainties).all()
    else:
        assert fit.uncertainty_unavailable == "" and np.isfinite(fit.uncertainties).all()


@pytest.mark.parametrize(
    "call",
    [lambda: tolvuxu.sine_test(np.zeros(64)), lambda: tolvuxu.summarize(np.full(8, 2.5), bins=0)],
    ids=["no tone", "no bins"],
)
def test_measurements_that_cannot_be_made_raise(call):
    with pytest.raises(tolvuxu.MeasurementError) as raised:
        call()
    assert raised.value.name in ("TOLVM_ERROR_BAD_INPUT", "TOLVM_ERROR_REFUSED") and raised.value.message


def test_options_out_of_range_are_invalid_arguments(tmp_path):
    path = tmp_path / "one.txt"
    path.write_text("1 2\n")
    for call in (lambda: tolvuxu.read_capture(path, delimiter="x"), lambda: tolvuxu.read_capture(path, format="s12le"),
                 lambda: tolvuxu.find_peaks(np.zeros(8), peaks=-1)):
        with pytest.raises(tolvuxu.MeasurementError) as raised:
            call()
        assert raised.value.name == "TOLVM_ERROR_INVALID_ARGUMENT", raised.value.message
    with pytest.raises(ValueError, match="one of 'none', 'hanning', 'blackman-harris'"):
        tolvuxu.find_peaks(np.zeros(8), window="hamming")


# Counts that size a table are held to what the input can fill, or refused by the library's first
# call, before any table of their size is asked for (80 GiB for two billion peaks or harmonics).
@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: tolvuxu.sine_test(TONE, harmonics=2**31 - 2), "options->harmonics is 2147483646, not 0 to 65536"),
        (lambda: tolvuxu.summarize(TONE, bins=2**31 - 1), "options->bins is 2147483647; a histogram takes at most 16777216"),
        (lambda: tolvuxu.pulse_measurements(np.where(np.arange(64) % 32 < 16, 0.0, 1.0), bins=2**24 + 1),
         "options->bins is 16777217; a histogram takes at most 16777216 bins"),
    ],
    ids=["harmonics", "statistics' bins", "pulses' bins"],
)
def test_counts_beyond_the_librarys_limits_are_refused_first(call, message):
    with pytest.raises(tolvuxu.MeasurementError, match=message) as raised:
        call()
    assert raised.value.name == "TOLVM_ERROR_INVALID_ARGUMENT"


def test_tables_are_as_long_as_what_is_found():
    every = tolvuxu.find_peaks(TONE, peaks=2**31 - 1).peaks  # no more peaks than the 513 bins
    assert every.bin[0] == 37 and list(every.bin) == list(tolvuxu.find_peaks(TONE, peaks=513).peaks.bin)
    # More harmonics than the first room: measured again into room for all, the first ones unchanged.
    many, few = tolvuxu.sine_test(TONE, harmonics=100), tolvuxu.sine_test(TONE, harmonics=5)
    assert len(many.harmonics.order) == 100 and list(many.harmonics.order[:5]) == [2, 3, 4, 5, 6]
    assert_same_bits(many.harmonics.power[:5], few.harmonics.power)


def test_columns_give_one_capture_each_with_its_name(tmp_path):
    path = tmp_path / "two.csv"
    path.write_text("# a bench capture\nt;v\n0;0x1p-1\n1;-2.5\n")
    t, v = tolvuxu.read_capture(path, columns=[1, "v"], delimiter=";")
    assert (t.name, v.name, v.source, v.rate, v.full_scale) == ("t", "v", str(path), None, False)
    assert_same_bits(v.samples, [0.5, -2.5])
    assert_same_bits(tolvuxu.read_capture(path, skip=2, delimiter=";", column=2).samples, [0.5, -2.5])
    with pytest.raises(tolvuxu.MeasurementError, match="2 columns per line; choose one"):
        tolvuxu.read_capture(path, skip=2, delimiter=";")


@needs_tool
def test_the_header_line_passed_over_is_the_tools(tmp_path):
    path = tmp_path / "named.csv"
    path.write_text("# bench 3\ntime,volts\n0,1.5\n1,2.5\n2,4\n3,5\n")
    capture = tolvuxu.read_capture(path, column="volts")
    assert (capture.header_line, capture.header) == (2, "time,volts")
    printed = tool_json("stats", "--column", "volts", path)
    assert (printed["header_line"], printed["header"]) == (capture.header_line, capture.header)
    assert tolvuxu.read_capture(path, skip=2, column=2).header_line == 0


def test_decimal_commas_are_the_same_doubles_as_points(tmp_path):
    path = tmp_path / "european.csv"
    path.write_text("t;v\n0;1,5\n1;-2,6e-3\n2;0,1\n")
    capture = tolvuxu.read_capture(path, column="v", delimiter=";", decimal_comma=True)
    assert_same_bits(capture.samples, [1.5, float("-2.6e-3"), float("0.1")])
    with pytest.raises(tolvuxu.MeasurementError, match=r'"1,5" is not a number; for a decimal comma'):
        tolvuxu.read_capture(path, column="v", delimiter=";")
    with pytest.raises(tolvuxu.MeasurementError, match="a comma cannot both split fields and be the decimal point"):
        tolvuxu.read_capture(path, delimiter=",", decimal_comma=True)


@pytest.mark.parametrize("dtype", ["<f8", ">f8", "<f4", "<i2", ">i4", "<i8", "|u1", "<u2", ">u4", "<u8", "|i1"])
def test_npy_arrays_read_as_numpy_holds_them(tmp_path, dtype):
    values = np.array([[0, 1], [-3, 2], [7, 127]]) if "u" not in dtype else np.array([[0, 1], [3, 2], [7, 255]])
    values = (values * 0.1 if "f" in dtype else values).astype(dtype)
    path = tmp_path / "values.npy"
    np.save(path, values)
    capture = tolvuxu.read_capture(path, column=2)
    assert (capture.kind, capture.full_scale, capture.rate) == ("npy", False, None)
    assert_same_bits(capture.samples, values[:, 1].astype(np.float64))
    first, second = tolvuxu.read_capture(path, columns=[1, 2])
    assert_same_bits(first.samples, values[:, 0].astype(np.float64))
    np.save(path, values[:, 0])
    assert_same_bits(tolvuxu.read_capture(path).samples, values[:, 0].astype(np.float64))


def test_npy_arrays_a_capture_cannot_be_are_refused(tmp_path):
    path = tmp_path / "array.npy"
    refused = [
        (np.asfortranarray(np.ones((2, 3))), {"column": 1}, "a Fortran-order array"),
        (np.array([1, "a"], dtype=object), {}, 'dtype "|O"'),
        (np.ones((2, 3)), {}, "3 columns per row"),
        (np.ones((2, 2, 2)), {}, "an array of shape (2, 2, 2)"),
        (np.array([1 + 2j]), {}, 'dtype "<c16"'),
        (np.ones((2, 3)), {"column": "volts"}, "names no columns"),
    ]
    for array, options, message in refused:
        np.save(path, array, allow_pickle=True)
        with pytest.raises(tolvuxu.MeasurementError, match=re.escape(message)):
            tolvuxu.read_capture(path, **options)
    np.save(path, np.ones(4))
    path.write_bytes(path.read_bytes()[:-8])
    with pytest.raises(tolvuxu.MeasurementError, match=r"the shape \(4,\) of <f8 takes 32 bytes of data, and the file holds 24"):
        tolvuxu.read_capture(path)


@pytest.mark.skipif(not tolvuxu.reads_wav(), reason="this build reads no WAV files")
def test_a_wav_file_cut_short_is_refused_unless_asked(tmp_path):
    codes = np.round(tone(1000) * 20000).astype("<i2")
    whole = tmp_path / "whole.wav"
    with wave.open(str(whole), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(codes.tobytes())
    cut = tmp_path / "cut.wav"
    cut.write_bytes(whole.read_bytes()[:1000])  # head -c 1000
    with pytest.raises(tolvuxu.MeasurementError, match="its header declares 1000 frames, and it holds 478"):
        tolvuxu.read_capture(cut)
    capture = tolvuxu.read_capture(cut, allow_truncated=True)
    assert (capture.truncated, capture.declared_count, len(capture.samples)) == (True, 1000, 478)
    assert_same_bits(capture.samples, codes[:478] / 32768.0)
    full = tolvuxu.read_capture(whole, allow_truncated=True)
    assert (full.truncated, full.declared_count, len(full.samples)) == (False, 1000, 1000)


def test_a_capture_gives_its_rate_and_full_scale_unless_the_call_does(tmp_path):
    path = tmp_path / "codes.raw"
    path.write_bytes(np.round(tone() * 20000).astype("<i2").tobytes())
    capture = tolvuxu.read_capture(path, format="s16le")
    assert capture.full_scale and capture.rate is None and capture.kind == "raw"
    own = tolvuxu.sine_test(capture, rate=1000.0)
    given = tolvuxu.sine_test(capture.samples, rate=1000.0, full_scale=True)
    assert_same_bits(own[2:-2], given[2:-2])  # all but the warning's text and the harmonics
    assert own.reference_power == 0.5 and own.enob_fs == given.enob_fs > own.enob
    assert tolvuxu.sine_test(capture, full_scale=False).reference_power == 1.0


def block():
    """Three by two tones of different frequencies and amplitudes, 256 samples each."""
    return np.array([[tone(cycles=9.2 + 3 * i + j, amplitude=0.2 + 0.1 * i) for j in range(2)] for i in range(3)])


@pytest.mark.parametrize("axis", [-1, 0, 1])
def test_a_block_is_its_slices_tested_one_by_one(axis):
    samples = np.moveaxis(block(), -1, axis)
    test = tolvuxu.sine_test(samples, harmonics=2, rate=RATE, axis=axis)
    assert test.thd_db.shape == (3, 2) and test.harmonics.power.shape == (3, 2, 2)
    for i, j in np.ndindex(3, 2):
        one = tolvuxu.sine_test(block()[i, j], harmonics=2, rate=RATE)
        figures = [name for name in tolvuxu.SineTest._fields[2:-1] if name != "warning_text"]
        assert_same_bits([getattr(test, name)[i, j] for name in figures], [getattr(one, name) for name in figures], f"[{i}, {j}]")
        assert test.warning_text[i, j] == one.warning_text
        for name in one.harmonics._fields:
            assert np.array_equal(getattr(test.harmonics, name)[i, j], getattr(one.harmonics, name)), name


def test_a_refused_slice_raises_its_own_error():
    samples = block()
    samples[1, 1] = 0.0
    with pytest.raises(tolvuxu.MeasurementError) as from_block:
        tolvuxu.sine_test(samples)
    with pytest.raises(tolvuxu.MeasurementError) as alone:
        tolvuxu.sine_test(samples[1, 1])
    assert (from_block.value.name, from_block.value.message) == (alone.value.name, alone.value.message)


@pytest.mark.parametrize("bits, cycles, n", [(8, 67.37, 4096), (16, 67.0, 4096), (20, 1031.37, 65536)])
def test_quantised_sines_read_the_enob_of_their_own_error(bits, cycles, n):
    # The seven-term window's leakage lies below 20 bits' quantisation noise, coherent or not.
    i = np.arange(n)
    ideal = (2.0 ** (bits - 1) - 1) * np.sin(2 * np.pi * cycles * i / n + 0.3)
    quantised = np.round(ideal)
    exact = 10 * np.log10(np.sum(ideal**2) / np.sum((quantised - ideal) ** 2))
    assert abs(tolvuxu.sine_test(quantised).enob - (exact - 1.76) / 6.02) < 0.1


def test_warnings_records_and_aliased_harmonics_reach_the_package():
    i = np.arange(1024)
    quarter = tolvuxu.sine_test(np.sin(2 * np.pi * 256 * i / 1024), harmonics=2)
    assert quarter.warnings == 1 and quarter.warning_text.startswith("harmonic 3 folds onto the fundamental's bins")
    one = 0.5 * np.sin(2 * np.pi * 300.37 * i / 1024) + 1e-3 * np.sin(2 * np.pi * 600.74 * i / 1024)
    alone = tolvuxu.sine_test(one, harmonics=3)
    both = tolvuxu.sine_test(np.concatenate([one, one]), harmonics=3, records=2)
    assert both.samples == alone.samples == 1024 and both.warnings == alone.warnings == 0
    assert_same_bits([both.enob, both.thd_db, both.noise_floor_db], [alone.enob, alone.thd_db, alone.noise_floor_db])
    # At 200.37 bins of 1024 harmonic 2 lies below N/2, harmonics 3 and 4 above it.
    below = tolvuxu.sine_test(np.sin(2 * np.pi * 200.37 * i / 1024), harmonics=3, skip_aliased=True)
    assert below.harmonics.order.tolist() == [2]
