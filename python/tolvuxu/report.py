"""A picture of one block of samples: python3 -m tolvuxu.report FILE -o report.png

Three panels, every number in them from the library: the waveform with its DC level (through the
Hanning window) and its two state levels; the histogram those levels come from, with the two state
bins marked; and the one-sided power spectrum in dB of the Hanning-windowed block (its first 2^m
samples, the transform's length), relative to a power of 1 unit squared.

With --sine, a page of the sine-wave test (IEEE Std 1241, spectral method) of the same first 2^m
samples in place of the three panels: the one-sided spectrum in dB through the test's window
(the seven-term Blackman-Harris unless --window says otherwise), the fundamental and each harmonic marked at its
folded position and labelled with its order, the noise floor (the mean power of the bins no tone
took) drawn across, and beside it the test's figures: fundamental, amplitude, THD, SNR, SINAD, ENOB,
SFDR, the window and the dB reference (dBFS for a WAV file or raw integers, else re 1 unit squared).

FILE is read as the tolvux tool reads it, by the measurement library: text (decimals, hexadecimal
floats as its --exact prints them, separated by white space, commas or new lines, `#` comments, a
header line naming the columns), a WAV file, or raw binary frames; `-` reads standard input. The
samples must be finite.
"""

from __future__ import annotations

import argparse
import math
import os
import re
import sys
from typing import IO, Any, Iterable, NoReturn

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import numpy.typing as npt  # noqa: E402

from . import (  # noqa: E402
    Capture,
    MeasurementError,
    TolvuxuError,
    find_peaks,
    read_capture,
    sine_test,
    state_levels,
    summarize,
    version,
)
from . import parse_number as _parse_number  # noqa: E402

# Bins this far below the strongest are drawn at that floor rather than down to -inf dB.
_DYNAMIC_RANGE_DB = 200.0
# The sine-wave test's windows, by the names the tool's --window takes, and as its report names them.
SINE_WINDOWS = {
    "blackman-harris-7": "Blackman-Harris (7 terms)",
    "blackman-harris-4": "Blackman-Harris (4 terms)",
    "blackman-harris": "Blackman-Harris (4 terms)",
    "hanning": "Hanning",
    "none": "none",
}
# More bins than a picture of this width can show as bars, or pixels per inch beyond which the
# image would be larger than the renderer draws (65536 pixels a side at 10 inches).
MAX_BINS = 10000
MAX_DPI = 1000.0


class InputError(Exception):
    """The input holds no usable samples, or no picture can be drawn of them; the message names the file."""


class NumberError(ValueError):
    """A field that is not a number, or one beyond the doubles' range, as the tool words it."""


def parse_number(field: str) -> float:
    """A number as the tolvux tool reads it; raises NumberError with the tool's words otherwise."""
    try:
        return _parse_number(field)
    except MeasurementError as error:
        raise NumberError(error.message) from None


def read_samples(path: str, **options: Any) -> Capture:
    """The capture at `path` (``"-"``: standard input) as the tool reads it, its samples all finite."""
    capture: Capture = read_capture(path, **options)
    bad = np.flatnonzero(~np.isfinite(capture.samples))
    if bad.size:
        # A picture has no place for these; they are a fault in the input.
        raise InputError(f"{capture.source}: sample {bad[0] + 1} is {capture.samples[bad[0]]}, not a finite number")
    return capture


def _largest_power_of_two(n: int) -> int:
    return 1 << (n.bit_length() - 1)


def _floored(decibels: npt.NDArray[np.float64]) -> npt.NDArray[np.float64]:
    """The library's dB per bin as drawn: an empty bin (-inf dB) at the floor below the strongest."""
    finite = decibels[np.isfinite(decibels)]
    return np.maximum(decibels, finite.max() - _DYNAMIC_RANGE_DB) if finite.size else decibels


def _drawable(samples: npt.NDArray[np.float64], quantities: dict[str, Any]) -> None:
    """Refuses, naming them, results that overflowed the doubles: no axis can be scaled to them."""
    overflowed = [name for name, value in quantities.items() if not np.all(np.isfinite(value))]
    if overflowed:
        raise InputError(
            f"cannot be drawn: the samples span {samples.min():.6g} to {samples.max():.6g}, and the "
            f"{', '.join(overflowed)} computed from them overflow the range of doubles"
        )


def draw(
    samples: npt.NDArray[np.float64], title: str, bins: int = 100, rate: float | None = None, unit: str | None = None
) -> Any:
    """The report's figure for the samples; `rate` (samples per second) puts times and frequencies on the
    axes, `unit` names the samples' unit. Raises InputError when the results cannot be drawn."""
    figures = summarize(samples, bins)
    # The picture is drawn about the state levels: a record without them (no spread) has no picture,
    # and the library's reason says why.
    if "low" in figures.unavailable:
        raise InputError(figures.unavailable["low"])
    levels = state_levels(samples, bins)
    dc, ac, midpoint, duty = figures.dc, figures.ac, figures.threshold, figures.duty_cycle
    length = _largest_power_of_two(samples.size)
    spectrum = find_peaks(samples[:length], window="hanning", every_bin=True, rate=rate, full_scale=False).peaks
    _drawable(samples, {
        "span": float(samples.max()) - float(samples.min()), "state levels": (figures.low, figures.high, figures.amplitude),
        "DC and AC levels": (dc, ac), "power spectrum": spectrum.power, "mean and deviation": (figures.mean, figures.deviation),
    })
    if rate is not None and not math.isfinite((samples.size - 1) / rate):
        raise InputError(f"cannot be drawn: at {rate:g} samples per second the times overflow the range of doubles")
    value_label = f"value ({unit})" if unit else "value"
    power_unit = f"{unit}²" if unit else "unit²"

    figure, (waveform, histogram, powers) = plt.subplots(3, 1, figsize=(10, 10.5), layout="constrained")
    figure.suptitle(f"{title}: {samples.size} samples (tolvuxu {version()})", fontsize=13)

    # The waveform and the levels the library found in it.
    time = np.arange(samples.size) / rate if rate else np.arange(samples.size)
    waveform.plot(time, samples, color="0.35", linewidth=0.7, label="samples")
    waveform.axhline(levels.high, color="tab:red", linestyle="--", linewidth=1.4, label=f"high state {levels.high:.6g}")
    waveform.axhline(dc, color="tab:orange", linewidth=1.6, label=f"DC level {dc:.6g}")
    waveform.axhline(levels.low, color="tab:blue", linestyle="--", linewidth=1.4, label=f"low state {levels.low:.6g}")
    waveform.set_title("Waveform with its DC level (Hanning window) and state levels")
    waveform.set_xlabel("time (s)" if rate else "sample index")
    waveform.set_ylabel(value_label)
    waveform.margins(x=0)
    waveform.legend(loc="upper left", bbox_to_anchor=(1.0, 1.0), fontsize=9)
    summary = (
        f"mean {figures.mean:.6g}\nstd {figures.deviation:.6g}\namplitude {figures.amplitude:.6g}\n"
        f"AC (RMS) {ac:.6g}\n\nduty cycle {duty:.4g}\n threshold: the\n states' midpoint\n {midpoint:.6g}"
    )
    waveform.text(1.02, 0.0, summary, transform=waveform.transAxes, fontsize=9, va="bottom", family="monospace")

    # The histogram: equal bins from the smallest to the largest sample, the state bins in colour.
    edges = np.linspace(samples.min(), samples.max(), bins + 1)
    colours = np.full(bins, "0.75", dtype=object)
    low_bin, high_bin = (min(max(int(np.searchsorted(edges, level, side="right")) - 1, 0), bins - 1)
                         for level in (levels.low, levels.high))
    colours[low_bin], colours[high_bin] = "tab:blue", "tab:red"
    histogram.bar(edges[:-1], levels.histogram, width=np.diff(edges), align="edge", color=list(colours))
    for index, name, colour in ((low_bin, "low state", "tab:blue"), (high_bin, "high state", "tab:red")):
        histogram.annotate(
            f"{name}\nbin {index}", (edges[index] + (edges[index + 1] - edges[index]) / 2, levels.histogram[index]),
            xytext=(0, 6), textcoords="offset points", ha="center", va="bottom", color=colour, fontsize=9,
        )
    histogram.set_ylim(top=levels.histogram.max() * 1.25)
    histogram.set_title(f"Histogram of {bins} bins, from which the state levels come")
    histogram.set_xlabel(value_label)
    histogram.set_ylabel("samples per bin")

    # The one-sided spectrum, bins 0 .. N/2, as the library gives it.
    decibels = _floored(spectrum.decibels)
    frequency = spectrum.frequency if rate else spectrum.position
    powers.plot(frequency, decibels, color="tab:purple", linewidth=0.9)
    if spectrum.power.size > 1:
        strongest = 1 + int(np.argmax(spectrum.power[1:]))
        powers.annotate(
            f"strongest above DC: {frequency[strongest]:.6g}{' Hz' if rate else ''}, {decibels[strongest]:.1f} dB",
            (frequency[strongest], decibels[strongest]), xytext=(8, -4), textcoords="offset points", fontsize=9,
        )
    powers.set_title(f"Power spectrum, one-sided, through the Hanning window (first {length} samples)")
    powers.set_xlabel("frequency (Hz)" if rate else "frequency (cycles per block)")
    powers.set_ylabel(f"power (dB re 1 {power_unit})")
    powers.margins(x=0)
    powers.grid(True, color="0.9")
    return figure


def _nearest_bin(position: float, bins: int) -> int:
    """The bin a position between bins lies nearest, where its marker sits on the drawn spectrum."""
    return min(max(int(math.floor(position + 0.5)), 0), bins - 1)


def draw_sine(
    samples: npt.NDArray[np.float64],
    title: str,
    rate: float | None = None,
    unit: str | None = None,
    full_scale: bool = False,
    window: str = "blackman-harris-7",
    harmonics: int = 5,
) -> Any:
    """The sine-wave test's page for the samples' first 2^m: the spectrum through the test's window with
    its tones and noise floor marked, and the test's figures beside it. Raises InputError when the
    results cannot be drawn, MeasurementError when the library refuses the test (no tone, say)."""
    length = _largest_power_of_two(samples.size)
    block = samples[:length]
    test = sine_test(block, window=window, harmonics=harmonics, rate=rate, full_scale=full_scale)
    spectrum = find_peaks(block, window=window, every_bin=True, rate=rate, full_scale=full_scale).peaks
    _drawable(samples, {"power spectrum": spectrum.power, "amplitude": test.amplitude})
    if full_scale:
        reference, level = "re full scale (a full-scale sine is 0 dBFS)", "dBFS"
    else:
        reference, level = f"re 1 {unit}²" if unit else "re 1 unit²", "dB"
    place = "frequency" if rate else "position"
    at = " Hz" if rate else " bins"

    # The spectrum, and beside it a panel without axes for its key and the test's figures.
    figure, (powers, side) = plt.subplots(1, 2, figsize=(11, 6.5), width_ratios=(3.2, 1), layout="constrained")
    figure.suptitle(f"{title}: {samples.size} samples (tolvuxu {version()})", fontsize=13)
    decibels = _floored(spectrum.decibels)
    where = spectrum.frequency if rate else spectrum.position
    powers.plot(where, decibels, color="0.35", linewidth=0.8, label="spectrum")

    fundamental = test.fundamental_frequency if rate else test.fundamental_bin
    top = decibels[_nearest_bin(test.fundamental_bin, decibels.size)]
    powers.plot([fundamental], [top], linestyle="none", marker="v", markersize=9, color="tab:red", label="fundamental")
    powers.annotate("1", (fundamental, top), xytext=(0, 8), textcoords="offset points", ha="center", color="tab:red",
                    fontsize=9)
    table = test.harmonics
    marks = getattr(table, place)
    heights = np.array([decibels[_nearest_bin(position, decibels.size)] for position in table.position])
    powers.plot(marks, heights, linestyle="none", marker="v", markersize=7, color="tab:blue", label="harmonics")
    for order, x, y in zip(table.order, marks, heights):
        powers.annotate(str(order), (x, y), xytext=(0, 7), textcoords="offset points", ha="center", color="tab:blue",
                        fontsize=9)
    if math.isfinite(test.noise_floor_db):
        powers.axhline(test.noise_floor_db, color="tab:green", linestyle="--", linewidth=1.2,
                       label=f"noise floor {test.noise_floor_db:.1f} {level} ({test.noise_bins} bins)")
    powers.set_title(f"Sine-wave test (IEEE Std 1241, spectral method) of the first {length} samples,\n"
                     f"one-sided power spectrum through the {SINE_WINDOWS[window]} window")
    powers.set_xlabel("frequency (Hz)" if rate else "frequency (bins)")
    powers.set_ylabel(f"power per bin ({level} {reference})" if not full_scale else "power per bin (dBFS)")
    powers.margins(x=0)
    powers.grid(True, color="0.9")
    side.axis("off")
    side.legend(*powers.get_legend_handles_labels(), loc="upper left", fontsize=9)

    orders = "no harmonics" if not table.order.size else f"harmonics {table.order[0]} to {table.order[-1]}"
    figures = (
        f"fundamental {fundamental:.6g}{at}\namplitude {test.amplitude:.6g}\n"
        f"level {test.fundamental_db:.2f} {level}\n\nTHD {test.thd_db:.2f} dB\n ({orders})\n"
        f"SNR {test.snr_db:.2f} dB\nSINAD {test.sinad_db:.2f} dB\nENOB {test.enob:.3f} bits\n"
        f"SFDR {test.sfdr_db:.2f} dB\nnoise floor {test.noise_floor_db:.2f} {level}\n\n"
        f"window {SINE_WINDOWS[window]}\n{test.lobe_bins} bins each side\n of a tone\ndB {reference}"
    )
    side.text(0.0, 0.0, figures, transform=side.transAxes, fontsize=9, va="bottom", family="monospace")
    return figure


class _Parser(argparse.ArgumentParser):
    """Usage errors in one line on standard error, exit status 2, as the tolvux tool reports them."""

    def error(self, message: str) -> NoReturn:
        self.exit(2, f"tolvuxu.report: {message} (see --help)\n")


def _finite_above_zero(text: str) -> float:
    try:
        value = parse_number(text)
    except NumberError as error:
        raise argparse.ArgumentTypeError(str(error)) from None
    if not (math.isfinite(value) and value > 0):
        raise argparse.ArgumentTypeError(f"takes a finite number above 0, not {text!r}")
    return value


def _whole(low: int, high: int) -> Any:
    def whole(text: str) -> int:
        if not re.fullmatch(r"[+-]?[0-9]+", text) or not low <= int(text) <= high:
            raise argparse.ArgumentTypeError(f"takes a whole number from {low} to {high}, not {text!r}")
        return int(text)

    return whole


def _column(text: str) -> int | str:
    """A column by its number from 1, or by the name the header line gives it."""
    if re.fullmatch(r"[+-]?[0-9]+", text):
        return int(_whole(1, 2**31 - 1)(text))
    return text


def _delimiter(text: str) -> str:
    named = {"comma": ",", "semicolon": ";", "tab": "\t", "space": " "}
    if text.lower() in named:
        return named[text.lower()]
    if text in named.values():
        return text
    raise argparse.ArgumentTypeError(f"takes comma, semicolon, tab or space, not {text!r}")


def _dpi(text: str) -> float:
    value = _finite_above_zero(text)
    if value > MAX_DPI:
        raise argparse.ArgumentTypeError(f"takes at most {MAX_DPI:g} pixels per inch, not {text!r}")
    return value


def _format(output: str, named: str | None, formats: Iterable[str]) -> str:
    """The image format: --format, else the output's extension; refused when it is neither known nor given."""
    extension = os.path.splitext(output)[1][1:].lower()
    chosen = (named or extension).lower()
    if not chosen:
        raise InputError(f"{output}: no extension to tell the image format by; give one (.png, .svg, .pdf) or --format")
    if chosen not in formats:
        raise InputError(f"{output}: {chosen!r} is not an image format this program writes ({', '.join(sorted(formats))})")
    return chosen


def _write(figure: Any, output: str, image_format: str, dpi: float) -> None:
    """Writes the figure to exactly `output`; a file it created is removed again when the write fails."""
    existed = os.path.lexists(output)
    try:
        with open(output, "wb") as stream:
            figure.savefig(stream, format=image_format, dpi=dpi)
    except BaseException:
        if not existed and os.path.isfile(output):
            os.remove(output)
        raise


def main(arguments: list[str] | None = None) -> int:
    """Runs the report program; returns its exit status (0, 1 for input or output it cannot use, 2 for usage)."""
    parser = _Parser(prog="python3 -m tolvuxu.report", description=(__doc__ or "").splitlines()[0])
    parser.add_argument("file", help="the samples: a text, WAV or raw binary file, or - for standard input")
    parser.add_argument("-o", "--output", default="report.png", help="the image to write (default: report.png)")
    parser.add_argument("--format", help="the image format (default: from the output's extension)")
    parser.add_argument(
        "--bins", type=_whole(1, MAX_BINS), default=100, help=f"histogram bins for the state levels, 1 to {MAX_BINS} (default: 100)"
    )
    parser.add_argument("--rate", type=_finite_above_zero, help="samples per second, for times and frequencies in seconds and Hz")
    parser.add_argument("--column", type=_column, help="read only column N (from 1), or the one the header line names NAME, of each line")
    parser.add_argument("--delimiter", type=_delimiter, help="fields are split at D only: comma, semicolon, tab or space")
    parser.add_argument("--skip", type=_whole(0, 2**63 - 1), default=0, help="pass over the first N lines of the input whole")
    parser.add_argument(
        "--sample-format", help="raw binary samples: f64le, f32le, s16le, s24le, s32le (or ...be); tolvux's --format"
    )
    parser.add_argument("--channels", type=_whole(1, 2**31 - 1), default=1, help="raw binary: N interleaved channels a frame (default 1)")
    parser.add_argument("--channel", type=_whole(1, 2**31 - 1), default=1, help="of a WAV file or raw frames: read channel N (default 1)")
    parser.add_argument("--unit", help="the samples' unit, for the axes (the spectrum's dB then refer to 1 UNIT²)")
    parser.add_argument(
        "--sine", action="store_true", help="in place of the three panels, the sine-wave test's page: the spectrum through "
        "the test's window with the fundamental, the harmonics and the noise floor marked, and THD, SNR, SINAD, ENOB, SFDR",
    )
    parser.add_argument("--window", choices=sorted(SINE_WINDOWS), help="with --sine: the test's window (default: blackman-harris-7)")
    parser.add_argument("--harmonics", type=_whole(0, 2**31 - 2), metavar="H", help="with --sine: harmonics 2 to H + 1 (default: 5)")
    parser.add_argument("--dpi", type=_dpi, default=110.0, help=f"pixels per inch of the image, up to {MAX_DPI:g} (default: 110)")
    options = parser.parse_args(arguments)
    if not options.sine and (options.window is not None or options.harmonics is not None):
        parser.error("--window and --harmonics belong to --sine")

    name = "standard input" if options.file == "-" else options.file
    try:
        image_format = _format(options.output, options.format, plt.figure().canvas.get_supported_filetypes())
    except InputError as error:
        print(f"tolvuxu.report: {error}", file=sys.stderr)
        return 1
    finally:
        plt.close("all")
    try:
        # The reader's messages name the file and line themselves.
        capture = read_samples(
            options.file, column=options.column, delimiter=options.delimiter, skip=options.skip,
            format=options.sample_format, channels=options.channels, channel=options.channel,
        )
    except (InputError, MeasurementError, MemoryError) as error:
        print(f"tolvuxu.report: {error or type(error).__name__}", file=sys.stderr)
        return 2 if getattr(error, "name", "") == "TOLVM_ERROR_INVALID_ARGUMENT" else 1
    try:
        rate = options.rate or capture.rate
        if options.sine:
            figure = draw_sine(capture.samples, name, rate, options.unit, capture.full_scale,
                               options.window or "blackman-harris-7", 5 if options.harmonics is None else options.harmonics)
        else:
            figure = draw(capture.samples, name, options.bins, rate, options.unit)
    except (InputError, TolvuxuError, MeasurementError, MemoryError) as error:
        print(f"tolvuxu.report: {name}: {error or type(error).__name__}", file=sys.stderr)
        return 1
    try:
        _write(figure, options.output, image_format, options.dpi)
    except (OSError, ValueError, MemoryError) as error:
        print(f"tolvuxu.report: {options.output}: cannot be written: {error}", file=sys.stderr)
        return 1
    finally:
        plt.close(figure)
    print(f"wrote {options.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
