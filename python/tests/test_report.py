"""The report: its three panels and its sine-wave test page drawn from the library's results, the
command run as a user runs it, and bad input refused with the file and line named and no image written."""

import json
import math
import os
import subprocess
import sys
import wave

import matplotlib.colors
import numpy as np
import pytest

import tolvuxu
from conftest import PYTHON_DIR
from tolvuxu import report

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
TOOL = os.path.join(os.environ.get("TOLVUXU_TEST_BUILD_DIR", ""), "bin", "tolvux")


@pytest.fixture(scope="module")
def waveform():
    """A two-level signal with a DC offset and noise, 3000 samples (the spectrum takes the first 2048)."""
    t = np.arange(3000) / 10000.0
    noise = np.random.default_rng(3).normal(0.0, 0.02, t.size)
    return np.where(t * 25 % 1 < 0.4, 3.1, 0.2) + noise


@pytest.fixture(scope="module")
def figure(waveform):
    drawn = report.draw(waveform, "waveform", bins=50, rate=10000.0)
    yield drawn
    report.plt.close(drawn)


def test_three_panels_with_titles_and_labelled_axes(figure):
    panels = figure.get_axes()
    assert [panel.get_title().split()[0] for panel in panels] == ["Waveform", "Histogram", "Power"]
    assert [(panel.get_xlabel(), panel.get_ylabel()) for panel in panels] == [
        ("time (s)", "value"),
        ("value", "samples per bin"),
        ("frequency (Hz)", "power (dB re 1 unit²)"),
    ]


def test_a_unit_labels_the_values_and_the_reference_of_the_decibels(waveform):
    drawn = report.draw(waveform, "waveform", bins=50, unit="V")
    try:
        assert [panel.get_ylabel() for panel in drawn.get_axes()][::2] == ["value (V)", "power (dB re 1 V²)"]
        assert drawn.get_axes()[1].get_xlabel() == "value (V)"
    finally:
        report.plt.close(drawn)


def test_waveform_shows_the_samples_and_the_librarys_levels(figure, waveform):
    lines = {line.get_label(): line for line in figure.get_axes()[0].get_lines()}
    np.testing.assert_array_equal(lines["samples"].get_ydata(), waveform)
    levels = tolvuxu.state_levels(waveform, 50)
    drawn = {label.split()[0]: line.get_ydata()[0] for label, line in lines.items() if label != "samples"}
    assert drawn == {"high": levels.high, "DC": tolvuxu.estimate_dc(waveform), "low": levels.low}


def test_histogram_marks_the_two_state_bins(figure, waveform):
    bars = figure.get_axes()[1].patches
    levels = tolvuxu.state_levels(waveform, 50)
    assert [bar.get_height() for bar in bars] == levels.histogram.tolist()
    grey = matplotlib.colors.to_rgba("0.75")
    marked = [k for k, bar in enumerate(bars) if bar.get_facecolor() != grey]
    assert len(marked) == 2
    for k, level in zip(marked, (levels.low, levels.high)):
        assert bars[k].get_x() <= level <= bars[k].get_x() + bars[k].get_width()


def test_spectrum_is_the_librarys_one_sided_hanning_windowed_power_in_db(figure, waveform):
    (line,) = figure.get_axes()[2].get_lines()
    spectrum = tolvuxu.find_peaks(waveform[:2048], window="hanning", every_bin=True, rate=10000.0).peaks
    np.testing.assert_array_equal(line.get_ydata(), spectrum.decibels)
    np.testing.assert_array_equal(line.get_xdata(), spectrum.frequency)
    # One-sided: the two-sided powers of bins 1 .. N/2 - 1 doubled, DC and Nyquist as they are.
    powers = tolvuxu.power_spectrum(tolvuxu.hanning(waveform[:2048]))[:1025] * np.r_[1.0, np.full(1023, 2.0), 1.0]
    np.testing.assert_allclose(line.get_ydata(), 10.0 * np.log10(powers), rtol=1e-12)
    np.testing.assert_allclose(line.get_xdata(), np.arange(1025) * 10000.0 / 2048)


# A tone of amplitude 0.9 at 123.37 cycles in 4096 samples, harmonics 2 and 3 at 1/300 and 1/900 of it,
# white noise of deviation SIGMA; the Blackman-Harris window's mean square is BH_MEAN_SQUARE.
SIGMA = 1e-3
BH_TERMS = (0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803, 0.01081174209837,
            0.00077658482522, 0.00001388721735)
BH_MEAN_SQUARE = BH_TERMS[0]**2 + sum(a * a for a in BH_TERMS[1:]) / 2


def tone(n=4100, rate=48000.0):
    t = np.arange(n) * (123.37 / 4096)
    turn = 2 * np.pi * t
    clean = 0.9 * np.sin(turn) + 0.003 * np.sin(2 * turn) + 0.001 * np.sin(3 * turn)
    return clean + np.random.default_rng(7).normal(0.0, SIGMA, n)


@pytest.fixture(scope="module")
def sine_page():
    samples = tone()
    drawn = report.draw_sine(samples, "tone", rate=48000.0)
    yield drawn, samples, tolvuxu.sine_test(samples[:4096], rate=48000.0)
    report.plt.close(drawn)


def lines_of(figure):
    return {line.get_label(): line for line in figure.get_axes()[0].get_lines()}


def test_the_sine_page_draws_the_spectrum_through_the_tests_window(sine_page):
    figure, samples, _ = sine_page
    spectrum = tolvuxu.find_peaks(samples[:4096], window="blackman-harris-7", every_bin=True, rate=48000.0).peaks
    line = lines_of(figure)["spectrum"]
    np.testing.assert_array_equal(line.get_ydata(), spectrum.decibels)
    np.testing.assert_array_equal(line.get_xdata(), spectrum.frequency)
    panel = figure.get_axes()[0]
    assert (panel.get_xlabel(), panel.get_ylabel()) == ("frequency (Hz)", "power per bin (dB re 1 unit²)")
    assert "first 4096 samples" in panel.get_title() and "Blackman-Harris" in panel.get_title()


def test_the_tones_are_marked_on_the_spectrum_at_the_librarys_positions(sine_page):
    figure, samples, test = sine_page
    decibels = lines_of(figure)["spectrum"].get_ydata()
    fundamental = lines_of(figure)["fundamental"]
    assert fundamental.get_xdata().tolist() == [test.fundamental_frequency]
    assert fundamental.get_ydata().tolist() == [decibels[123]]
    harmonics = lines_of(figure)["harmonics"]
    np.testing.assert_array_equal(harmonics.get_xdata(), test.harmonics.frequency)
    # Each at the bin nearest its folded position: 246.74, 370.11, ... of 4096.
    nearest = np.floor(test.harmonics.position + 0.5).astype(int)
    assert nearest.tolist() == [247, 370, 493, 617, 740]
    np.testing.assert_array_equal(harmonics.get_ydata(), decibels[nearest])
    labels = [(text.get_text(), text.xy) for text in figure.get_axes()[0].texts]
    assert labels == [("1", (test.fundamental_frequency, decibels[123]))] + [
        (str(order), (x, y)) for order, x, y in zip(test.harmonics.order, test.harmonics.frequency, decibels[nearest])
    ]
    # The harmonics drawn are those of the signal: 1/300 and 1/900 of the fundamental.
    np.testing.assert_allclose(test.harmonics.dbc[:2], 20 * np.log10([1 / 300, 1 / 900]), atol=0.2)


def test_the_noise_floor_is_the_librarys_and_that_of_the_noise(sine_page):
    figure, _, test = sine_page
    (floor,) = [line for label, line in lines_of(figure).items() if label.startswith("noise floor")]
    assert list(floor.get_ydata()) == [test.noise_floor_db] * 2
    assert f"({test.noise_bins} bins)" in floor.get_label()
    assert test.noise_bins == 2049 - 7 - 15 * 6
    assert abs(test.noise_floor_db - 10 * np.log10(2 * SIGMA**2 * BH_MEAN_SQUARE / 4096)) < 0.2


def test_the_figures_beside_it_are_the_librarys(sine_page):
    figure, _, test = sine_page
    (text,) = figure.get_axes()[1].texts
    shown = text.get_text()
    for line in (f"fundamental {test.fundamental_frequency:.6g} Hz", f"amplitude {test.amplitude:.6g}",
                 f"THD {test.thd_db:.2f} dB", f"SNR {test.snr_db:.2f} dB", f"SINAD {test.sinad_db:.2f} dB",
                 f"ENOB {test.enob:.3f} bits", f"SFDR {test.sfdr_db:.2f} dB", f"noise floor {test.noise_floor_db:.2f} dB",
                 "window Blackman-Harris (7 terms)", "dB re 1 unit²"):
        assert line in shown.splitlines(), (line, shown)
    # The noise in the fundamental's 15 bins moves its amplitude by about 1e-4.
    assert abs(test.amplitude - 0.9) < 2e-4 and abs(test.fundamental_frequency - 123.37 * 48000 / 4096) < 0.5


@pytest.mark.parametrize("window, harmonics", [("hanning", 2), ("none", 0)])
def test_the_sine_page_through_another_window_and_without_a_rate(window, harmonics):
    samples = tone()
    drawn = report.draw_sine(samples, "tone", window=window, harmonics=harmonics, unit="V")
    try:
        test = tolvuxu.sine_test(samples[:4096], window=window, harmonics=harmonics)
        lines = lines_of(drawn)
        np.testing.assert_array_equal(lines["spectrum"].get_xdata(), np.arange(2049.0))
        assert lines["fundamental"].get_xdata().tolist() == [test.fundamental_bin]
        np.testing.assert_array_equal(lines["harmonics"].get_xdata(), test.harmonics.position)
        assert drawn.get_axes()[0].get_xlabel() == "frequency (bins)"
        assert drawn.get_axes()[0].get_ylabel() == "power per bin (dB re 1 V²)"
        assert f"window {report.SINE_WINDOWS[window]}" in drawn.get_axes()[1].texts[0].get_text()
    finally:
        report.plt.close(drawn)


def run_report(arguments, cwd, stdin=None):
    env = {key: value for key, value in os.environ.items()}
    env["PYTHONPATH"] = str(PYTHON_DIR)
    return subprocess.run(
        [sys.executable, "-m", "tolvuxu.report", *arguments], cwd=cwd, env=env, input=stdin,
        capture_output=True, text=True, timeout=120,
    )


def test_the_command_writes_the_image(tmp_path, waveform):
    samples = tmp_path / "waveform.txt"
    np.savetxt(samples, np.stack([np.arange(waveform.size), waveform], axis=1), header="index, volts", delimiter=", ")
    result = run_report([str(samples), "--column", "2", "--rate", "10000", "-o", "picture.png"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "wrote picture.png\n"
    assert (tmp_path / "picture.png").read_bytes().startswith(PNG_SIGNATURE)


def test_standard_input_is_read_for_a_dash(tmp_path):
    result = run_report(["-"], tmp_path, stdin="0 0 1 1\n0, 1\n")
    assert result.returncode == 0, result.stderr
    assert (tmp_path / "report.png").read_bytes().startswith(PNG_SIGNATURE)


BAD_INPUT = [
    ("not a number", "0.5\n# a comment\n1.0 volts\n", [], None),
    ("not finite", "0.5\n1.0 nan\n", [], "samples.txt: sample 3 is nan, not a finite number"),
    ("no samples", "# nothing but a comment\n\n", [], None),
    ("missing column", "1 2\n3\n", ["--column", "2"], None),
    ("no column of that name", "time,volts\n0,1\n", ["--column", "amps"], None),
    ("flat signal", "2.5\n2.5\n2.5\n", [], "samples.txt: nTOLVUX100_findStateHisto refused 3 samples in 100 bins with kStatusFlatSignal (-50150): "),
]


@pytest.mark.parametrize("label, text, options, message", BAD_INPUT, ids=[label for label, *_ in BAD_INPUT])
def test_bad_input_is_named_and_writes_nothing(tmp_path, label, text, options, message):
    """Input the reader refuses gets the tool's own message, which names the file and line."""
    (tmp_path / "samples.txt").write_text(text)
    if message is None:
        if not os.path.exists(TOOL):
            pytest.skip("needs the tolvux tool of TOLVUXU_TEST_BUILD_DIR")
        done = subprocess.run([TOOL, "stats", *options, "samples.txt"], cwd=tmp_path, capture_output=True, text=True, timeout=30)
        assert done.returncode == 1 and done.stderr.startswith("tolvux: samples.txt"), done.stderr
        message = done.stderr[len("tolvux: "):].rstrip("\n")
    result = run_report(["samples.txt", *options], tmp_path)
    assert result.returncode == 1 and result.stdout == ""
    assert result.stderr.startswith(f"tolvuxu.report: {message}") and result.stderr.count("\n") == 1, result.stderr
    assert not (tmp_path / "report.png").exists()


def test_a_header_line_names_the_column_and_a_wav_file_gives_its_rate(tmp_path, waveform):
    (tmp_path / "capture.csv").write_text("time,volts\n" + "".join(f"{k},{v!r}\n" for k, v in enumerate(waveform)))
    result = run_report(["capture.csv", "--column", "volts", "-o", "csv.png"], tmp_path)
    assert result.returncode == 0, result.stderr
    if not tolvuxu.reads_wav():
        return
    with wave.open(str(tmp_path / "tone.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(10000)
        out.writeframes((waveform / 4 * 32767).astype("<i2").tobytes())
    assert report.read_samples(str(tmp_path / "tone.wav")).rate == 10000.0
    result = run_report(["tone.wav", "-o", "wav.png"], tmp_path)
    assert result.returncode == 0 and (tmp_path / "wav.png").read_bytes().startswith(PNG_SIGNATURE), result.stderr


def test_a_wav_file_and_a_csv_with_a_header_draw_the_sine_page_from_the_command_line(tmp_path, monkeypatch):
    samples = tone()
    (tmp_path / "tone.csv").write_text("time,volts\n" + "".join(f"{k},{v!r}\n" for k, v in enumerate(samples)))
    runs = [(["tone.csv", "--column", "volts", "--rate", "48000"], samples, False)]
    if tolvuxu.reads_wav():
        codes = np.round(samples / 2 * 32767).astype("<i2")
        with wave.open(str(tmp_path / "tone.wav"), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(48000)
            out.writeframes(codes.tobytes())
        runs.append((["tone.wav"], codes / 32768.0, True))
    monkeypatch.chdir(tmp_path)
    drawn = []
    monkeypatch.setattr(report, "_write", lambda figure, output, image_format, dpi: drawn.append(figure))
    for arguments, read, full_scale in runs:
        assert report.main([*arguments, "--sine", "--harmonics", "3"]) == 0
        figure = drawn.pop()
        try:
            test = tolvuxu.sine_test(read[:4096], harmonics=3, rate=48000.0, full_scale=full_scale)
            lines = lines_of(figure)
            assert lines["fundamental"].get_xdata().tolist() == [test.fundamental_frequency], arguments
            np.testing.assert_array_equal(lines["harmonics"].get_xdata(), test.harmonics.frequency)
            assert f"noise floor {test.noise_floor_db:.1f} {'dBFS' if full_scale else 'dB'}" in "".join(lines)
            assert figure.get_axes()[0].get_ylabel() == ("power per bin (dBFS)" if full_scale else "power per bin (dB re 1 unit²)")
        finally:
            report.plt.close(figure)
    result = run_report(["tone.csv", "--column", "volts", "--sine", "-o", "sine.png"], tmp_path)
    assert result.returncode == 0 and (tmp_path / "sine.png").read_bytes().startswith(PNG_SIGNATURE), result.stderr


def test_samples_without_a_tone_have_no_sine_page(tmp_path):
    (tmp_path / "flat.txt").write_text("1\n" * 64)
    result = run_report(["flat.txt", "--sine"], tmp_path)
    assert result.returncode == 1 and result.stderr == (
        "tolvuxu.report: flat.txt: no tone above DC for the sine-wave test in 64 samples (pure DC or silence)\n"), result.stderr
    assert not (tmp_path / "report.png").exists()


def test_a_missing_file_is_named(tmp_path):
    result = run_report(["absent.txt"], tmp_path)
    assert result.returncode == 1 and "absent.txt" in result.stderr and not (tmp_path / "report.png").exists()


UNUSABLE_OPTIONS = [
    ["--bins", "0"], ["--bins", "2147483648"], ["--bins", "1.5"], ["--bins", "100000"],
    ["--rate", "0"], ["--rate", "inf"], ["--rate", "nan"], ["--rate", "1_000"],
    ["--column", "0"], ["--dpi", "-1"], ["--dpi", "inf"], ["--dpi", "1e9"],
    ["--window", "hanning"], ["--harmonics", "2"], ["--window", "hamming", "--sine"], ["--harmonics", "-1", "--sine"],
]


@pytest.mark.parametrize("options", UNUSABLE_OPTIONS, ids=" ".join)
def test_unusable_options_are_refused_in_one_line(tmp_path, options):
    (tmp_path / "samples.txt").write_text("0 1 0 1\n")
    result = run_report(["samples.txt", *options], tmp_path)
    assert result.returncode == 2 and options[0] in result.stderr and result.stderr.count("\n") == 1, result.stderr
    assert not (tmp_path / "report.png").exists()


SIGNATURES = {"png": PNG_SIGNATURE, "svg": b"<?xml", "pdf": b"%PDF"}


@pytest.mark.parametrize(
    "output, options, kind",
    [("picture.svg", [], "svg"), ("picture", ["--format", "pdf"], "pdf"), ("PICTURE.PNG", [], "png")],
    ids=["svg by its extension", "pdf by --format, no extension", "extension in capitals"],
)
def test_exactly_the_file_named_is_written(tmp_path, output, options, kind):
    (tmp_path / "samples.txt").write_text("0 1 0 1 0 1 0 1\n")
    result = run_report(["samples.txt", "-o", output, *options], tmp_path)
    assert result.returncode == 0 and result.stdout == f"wrote {output}\n", result.stderr
    assert [path.name for path in tmp_path.iterdir() if path.name != "samples.txt"] == [output]
    assert (tmp_path / output).read_bytes().startswith(SIGNATURES[kind])


@pytest.mark.parametrize(
    "output, options, message",
    [
        ("picture", [], "picture: no extension to tell the image format by"),
        ("picture.gif", [], "picture.gif: 'gif' is not an image format this program writes"),
        ("absent/picture.png", [], "absent/picture.png: cannot be written: "),
        ("/dev/full", ["--format", "png"], "/dev/full: cannot be written: "),
    ],
    ids=["no extension", "unknown format", "missing folder", "full device"],
)
def test_an_image_that_cannot_be_written_fails_in_one_line(tmp_path, output, options, message):
    if output == "/dev/full" and not os.path.exists(output):
        pytest.skip("no /dev/full")
    (tmp_path / "samples.txt").write_text("0 1 0 1\n")
    result = run_report(["samples.txt", "-o", output, *options], tmp_path)
    assert result.returncode == 1 and result.stdout == "", result.stdout
    assert result.stderr.startswith(f"tolvuxu.report: {message}") and result.stderr.count("\n") == 1, result.stderr
    assert [path.name for path in tmp_path.iterdir()] == ["samples.txt"]


def test_samples_whose_results_overflow_say_why_they_cannot_be_drawn(tmp_path):
    (tmp_path / "samples.txt").write_text("1e308 -1e308 " * 8 + "\n")
    result = run_report(["samples.txt"], tmp_path)
    assert result.returncode == 1 and result.stderr.count("\n") == 1, result.stderr
    assert result.stderr.startswith("tolvuxu.report: samples.txt: cannot be drawn: the samples span -1e+308 to 1e+308")
    assert not (tmp_path / "report.png").exists()


def test_large_finite_samples_whose_results_fit_are_drawn(tmp_path):
    (tmp_path / "samples.txt").write_text("1e150 -1e150 " * 8 + "\n")
    result = run_report(["samples.txt"], tmp_path)
    assert result.returncode == 0, result.stderr


# Spellings of numbers, read alike by the tool and by the report: the value, or the tool's refusal.
SPELLINGS = [
    ("1.5", 1.5), ("-2", -2.0), ("+7", 7.0), (".5", 0.5), ("5.", 5.0), ("1e-300", 1e-300), ("2E+3", 2000.0),
    ("-0", -0.0), ("0x1.8p+0", 1.5), ("-0x1p-1074", -5e-324), ("0X1P3", 8.0), ("0x.8", 0.5),
    ("4.9406564584124654e-324", 5e-324), ("0e-999", 0.0), ("0x0p+0", 0.0),
    ("inf", "not finite"), ("-Infinity", "not finite"), ("nan", "not finite"), ("NaN(12)", "not finite"),
    ("1e999", "out of the range of doubles"), ("2e-324", "out of the range of doubles"),
    ("0x1p-1080", "out of the range of doubles"), ("0x1p+1024", "out of the range of doubles"),
    ("1_000", "not a number"), ("0x", "not a number"), ("0x+1", "not a number"), ("--1", "not a number"),
    ("+-1", "not a number"), ("1e", "not a number"), ("1.5V", "not a number"), ("infinite", "not a number"),
    ("0b101", "not a number"), ("١٢", "not a number"), ("e5", "not a number"), ("1.2.3", "not a number"),
]
SPELLING_IDS = [spelling for spelling, _ in SPELLINGS]


@pytest.mark.parametrize("spelling, expected", SPELLINGS, ids=SPELLING_IDS)
def test_the_report_reads_numbers_as_the_tool_does(spelling, expected):
    if isinstance(expected, float):
        assert report.parse_number(spelling).hex() == expected.hex()
    elif expected == "not finite":
        assert not math.isfinite(report.parse_number(spelling))
    else:
        with pytest.raises(report.NumberError, match=f"is {expected}"):
            report.parse_number(spelling)


@pytest.mark.skipif(not os.path.exists(TOOL), reason="needs the tolvux tool of TOLVUXU_TEST_BUILD_DIR")
def test_the_tool_reads_the_table_of_spellings_alike(tmp_path):
    """The same table held against the tool: a window of the single coefficient 1 prints its samples' bits,
    the non-finite ones let through.

    Each spelling follows a line holding a number, so that the tool never takes it for a header line."""
    mismatched = []
    for spelling, expected in SPELLINGS:
        (tmp_path / "one.txt").write_text("0\n" + spelling + "\n", encoding="utf-8")
        done = subprocess.run(
            [TOOL, "window", "--coefficients", "1", "--nan-policy", "propagate", "--exact", "--json", "one.txt"], cwd=tmp_path,
            capture_output=True,
            text=True, timeout=30,
        )
        if isinstance(expected, float) or expected == "not finite":
            value = float.fromhex(json.loads(done.stdout)["values"]["value"][1]) if done.returncode == 0 else None
            ok = value is not None and (value.hex() == expected.hex() if isinstance(expected, float) else not math.isfinite(value))
        else:
            ok = done.returncode != 0 and f"is {expected}" in done.stderr
        if not ok:
            mismatched.append((spelling, done.stdout[-60:], done.stderr))
    assert not mismatched
