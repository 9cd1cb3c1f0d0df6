"""The report: its three panels drawn from the library's results, the command run as a user runs it,
and bad input refused with the file and line named and no image written."""

import os
import subprocess
import sys

import matplotlib.colors
import numpy as np
import pytest

import tolvuxu
from conftest import PYTHON_DIR
from tolvuxu import report

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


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
        ("frequency (Hz)", "power (dB)"),
    ]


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


def test_spectrum_is_the_hanning_windowed_power_in_db(figure, waveform):
    (line,) = figure.get_axes()[2].get_lines()
    powers = tolvuxu.power_spectrum(tolvuxu.hanning(waveform[:2048]))[:1025]
    np.testing.assert_allclose(line.get_ydata(), 10.0 * np.log10(powers), rtol=1e-12)
    np.testing.assert_allclose(line.get_xdata(), np.arange(1025) * 10000.0 / 2048)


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
    ("not a number", "0.5\n# a comment\n1.0 volts\n", [], "samples.txt:3: 'volts' is not a number"),
    ("not finite", "0.5\n1.0 nan\n", [], "samples.txt:2: 'nan' is not a finite number"),
    ("no samples", "# nothing but a comment\n\n", [], "samples.txt: no samples"),
    ("missing column", "1 2\n3\n", ["--column", "2"], "samples.txt:2: no column 2 (the line has 1)"),
    ("flat signal", "2.5\n2.5\n2.5\n", [], "samples.txt: nTOLVUX100_findStateHisto failed with status -50150 ("),
]


@pytest.mark.parametrize("label, text, options, message", BAD_INPUT, ids=[label for label, *_ in BAD_INPUT])
def test_bad_input_is_named_and_writes_nothing(tmp_path, label, text, options, message):
    (tmp_path / "samples.txt").write_text(text)
    result = run_report(["samples.txt", *options], tmp_path)
    assert result.returncode == 1 and result.stdout == ""
    assert result.stderr.startswith(f"tolvuxu.report: {message}") and result.stderr.count("\n") == 1, result.stderr
    assert not (tmp_path / "report.png").exists()


def test_a_missing_file_is_named(tmp_path):
    result = run_report(["absent.txt"], tmp_path)
    assert result.returncode == 1 and "absent.txt" in result.stderr and not (tmp_path / "report.png").exists()


@pytest.mark.parametrize(
    "options", [["--bins", "0"], ["--rate", "0"], ["--column", "0"], ["--dpi", "-1"]], ids=lambda o: o[0]
)
def test_options_out_of_range_are_refused(tmp_path, options):
    (tmp_path / "samples.txt").write_text("0 1 0 1\n")
    result = run_report(["samples.txt", *options], tmp_path)
    assert result.returncode == 2 and options[0] in result.stderr
