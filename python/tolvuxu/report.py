"""A picture of one block of samples: python3 -m tolvuxu.report FILE -o report.png

Three panels, every number in them from the library: the waveform with its DC level (through the
Hanning window) and its two state levels; the histogram those levels come from, with the two state
bins marked; and the power spectrum in dB of the Hanning-windowed block (its first 2^m samples, the
transform's length). FILE holds finite numbers separated by white space, commas or new lines, with
`#` comments; `-` reads standard input.
"""

import argparse
import math
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from . import (  # noqa: E402
    TolvuxuError,
    duty_cycle,
    estimate_acdc,
    estimate_dc,
    hanning,
    mean,
    power_spectrum,
    state_levels,
    std,
    version,
)

_SEPARATORS = re.compile(r"[\s,]+")
# Powers this far below the strongest bin are drawn at that floor rather than down to -inf dB.
_DYNAMIC_RANGE_DB = 200.0


class InputError(Exception):
    """The input holds no usable samples; the message names the file and the line."""


def read_samples(stream, name, column=None):
    """The numbers of a text stream in order, or only the `column`-th (from 1) of each line."""
    samples = []
    for number, line in enumerate(stream, start=1):
        fields = [field for field in _SEPARATORS.split(line.split("#", 1)[0]) if field]
        if not fields:
            continue
        if column is not None:
            if len(fields) < column:
                raise InputError(f"{name}:{number}: no column {column} (the line has {len(fields)})")
            fields = [fields[column - 1]]
        for field in fields:
            try:
                value = float(field)
            except ValueError:
                raise InputError(f"{name}:{number}: {field!r} is not a number") from None
            # A picture has no place for these; they are a fault in the input.
            if not math.isfinite(value):
                raise InputError(f"{name}:{number}: {field!r} is not a finite number")
            samples.append(value)
    if not samples:
        raise InputError(f"{name}: no samples")
    return np.array(samples, dtype=np.float64)


def _largest_power_of_two(n):
    return 1 << (n.bit_length() - 1)


def draw(samples, title, bins=100, rate=None):
    """The report's figure for the samples; `rate` (samples per second) puts times and frequencies on the axes."""
    levels = state_levels(samples, bins)
    dc = estimate_dc(samples)
    ac = estimate_acdc(samples).ac
    midpoint = levels.low + levels.amplitude / 2.0
    duty = duty_cycle(samples, midpoint)
    length = _largest_power_of_two(samples.size)
    spectrum = power_spectrum(hanning(samples[:length]))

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
    waveform.set_ylabel("value")
    waveform.margins(x=0)
    waveform.legend(loc="upper left", bbox_to_anchor=(1.0, 1.0), fontsize=9)
    summary = (
        f"mean {mean(samples):.6g}\nstd {std(samples):.6g}\namplitude {levels.amplitude:.6g}\n"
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
    histogram.set_xlabel("value")
    histogram.set_ylabel("samples per bin")

    # The spectrum, bins 0 .. N/2 of the two-sided powers.
    half = spectrum[: length // 2 + 1]
    peak = half.max()
    floor = peak * 10.0 ** (-_DYNAMIC_RANGE_DB / 10.0) if peak > 0 else np.finfo(np.float64).tiny
    decibels = 10.0 * np.log10(np.maximum(half, floor))
    frequency = np.arange(half.size) * (rate / length) if rate else np.arange(half.size)
    powers.plot(frequency, decibels, color="tab:purple", linewidth=0.9)
    if half.size > 1:
        strongest = 1 + int(np.argmax(half[1:]))
        powers.annotate(
            f"strongest above DC: {frequency[strongest]:.6g}{' Hz' if rate else ''}, {decibels[strongest]:.1f} dB",
            (frequency[strongest], decibels[strongest]), xytext=(8, -4), textcoords="offset points", fontsize=9,
        )
    powers.set_title(f"Power spectrum through the Hanning window (first {length} samples)")
    powers.set_xlabel("frequency (Hz)" if rate else "frequency (cycles per block)")
    powers.set_ylabel("power (dB)")
    powers.margins(x=0)
    powers.grid(True, color="0.9")
    return figure


def main(arguments=None):
    parser = argparse.ArgumentParser(prog="python3 -m tolvuxu.report", description=__doc__.splitlines()[0])
    parser.add_argument("file", help="the samples: a text file, or - for standard input")
    parser.add_argument("-o", "--output", default="report.png", help="the image to write (default: report.png)")
    parser.add_argument("--bins", type=int, default=100, help="histogram bins for the state levels (default: 100)")
    parser.add_argument("--rate", type=float, help="samples per second, for times and frequencies in seconds and Hz")
    parser.add_argument("--column", type=int, help="read only this column (from 1) of each line")
    parser.add_argument("--dpi", type=float, default=110, help="pixels per inch of the image (default: 110)")
    options = parser.parse_args(arguments)
    if options.column is not None and options.column < 1:
        parser.error("--column counts from 1")
    if options.rate is not None and not options.rate > 0:
        parser.error("--rate must be above 0")
    if options.bins < 1:
        parser.error("--bins must be at least 1")
    if not options.dpi > 0:
        parser.error("--dpi must be above 0")

    name = "standard input" if options.file == "-" else options.file
    try:
        if options.file == "-":
            samples = read_samples(sys.stdin, name, options.column)
        else:
            with open(options.file, encoding="utf-8") as stream:
                samples = read_samples(stream, name, options.column)
    except (OSError, UnicodeDecodeError, InputError) as error:
        print(f"tolvuxu.report: {error}", file=sys.stderr)
        return 1
    try:
        figure = draw(samples, name, options.bins, options.rate)
    except TolvuxuError as error:
        print(f"tolvuxu.report: {name}: {error}", file=sys.stderr)
        return 1
    figure.savefig(options.output, dpi=options.dpi)
    plt.close(figure)
    print(f"wrote {options.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
