"""Spectral measurements of the measurement library: the power spectrum's peaks, the peaks read as
tones (their powers corrected for the window), and the sine-wave test of IEEE Std 1241 (THD, SNR, SINAD, ENOB, SFDR and the harmonics table)."""

from __future__ import annotations

import ctypes
from typing import Any, NamedTuple

import numpy as np
import numpy.typing as npt

from . import _arrays
from ._calls import address
from ._measure_library import nan_policy as _nan_policy
from ._measure_library import (
    Harmonic,
    Peak,
    SineOptions,
    SineResult,
    SpectrumOptions,
    SpectrumResult,
    Tone,
    check,
    measure_library,
    sized,
)
from .capture import measured

# "blackman-harris" is the four-term window, as it was before the seven-term one came.
_WINDOWS = {"none": 0, "hanning": 1, "blackman-harris": 2, "blackman-harris-4": 2, "blackman-harris-7": 3}
_SPECTRAL_WINDOWS = tuple(_WINDOWS)
# What a count that is not a power of two becomes: refused, its prefix, or padded (spectra only).
_LENGTHS = {"exact": 0, "prefix": 1, "zero-pad": 2}


def _length(length: Any, allowed: tuple[str, ...]) -> int:
    if not isinstance(length, str) or length not in allowed:
        raise ValueError(f"length is {length!r}; it is one of {', '.join(map(repr, allowed))}")
    return _LENGTHS[length]
_PEAK = np.dtype(Peak)
_HARMONIC = np.dtype(Harmonic)
_TONE = np.dtype(Tone)
# The C structs and the arrays that receive them must agree to the byte.
assert _PEAK.itemsize == ctypes.sizeof(Peak) and _HARMONIC.itemsize == ctypes.sizeof(Harmonic)
assert _TONE.itemsize == ctypes.sizeof(Tone)


def _window(window: Any, allowed: tuple[str, ...]) -> int:
    if not isinstance(window, str) or window.lower() not in allowed:
        raise ValueError(f"window is {window!r}; it is one of {', '.join(map(repr, allowed))}")
    return _WINDOWS[window.lower()]


class Peaks(NamedTuple):
    """The peaks of a spectrum, strongest first (or every bin from 0), as arrays of one entry a peak."""

    bin: npt.NDArray[np.int64]
    position: npt.NDArray[np.float64]
    frequency: npt.NDArray[np.float64]
    power: npt.NDArray[np.float64]
    decibels: npt.NDArray[np.float64]


class Spectrum(NamedTuple):
    """The one-sided power spectrum's power at DC and its peaks."""

    samples: int
    dc_power: float
    reference_power: float
    peaks: Peaks


def _full_scale(full_scale: Any) -> tuple[bool | None, float]:
    """A full_scale argument as the choice of dB re full scale and the amplitude of a full-scale sine:
    True for samples scaled to full scale 1.0, or a number X, a sine of amplitude X being 0 dBFS."""
    if full_scale is None or isinstance(full_scale, (bool, np.bool_)):
        return None if full_scale is None else bool(full_scale), 1.0
    return True, _arrays.real(full_scale, "full_scale")


def _spectrum_options(
    samples: Any, window: str, peaks: int, interpolate: bool, every_bin: bool, rate: float | None,
    full_scale: bool | float | None, length: str, nan_policy: str,
) -> tuple[Any, SpectrumOptions]:
    chosen_scale, amplitude = _full_scale(full_scale)
    array, chosen_rate, scale = measured(samples, rate, chosen_scale)
    if array.ndim != 1:
        raise ValueError(f"samples must be one-dimensional, not of shape {array.shape}")
    options = sized(SpectrumOptions)
    measure_library.tolvm_spectrum_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    options.window = _window(window, _SPECTRAL_WINDOWS)
    options.peaks = _arrays.int32(peaks, "peaks")
    options.interpolate = bool(interpolate)
    options.every_bin = bool(every_bin)
    options.sample_rate = chosen_rate
    options.full_scale = scale
    options.full_scale_amplitude = amplitude
    options.length = _length(length, tuple(_LENGTHS))
    options.nan_policy = _nan_policy(nan_policy)
    return array, options


def find_peaks(
    samples: Any,
    *,
    window: str = "none",
    peaks: int = 5,
    interpolate: bool = True,
    every_bin: bool = False,
    rate: float | None = None,
    full_scale: bool | float | None = None,
    length: str = "exact",
    nan_policy: str = "raise",
) -> Spectrum:
    """The strongest peaks of the one-sided power spectrum, as ``tolvux spectrum`` prints them.

    Parameters
    ----------
    samples : array_like or Capture
        N samples, N a power of two. A `Capture` gives its rate and full scale where they are not
        given here.
    window : {"none", "hanning", "blackman-harris-4", "blackman-harris-7"}, optional
        The window applied first; through a window the powers are those of the windowed samples
        (through ``"blackman-harris-7"``, the spectrum the sine-wave test measures by default).
        ``"blackman-harris"`` is the four-term window.
    peaks : int, optional
        How many of the strongest local maxima above DC's main lobe.
    interpolate : bool, optional
        Each peak at its position between bins (Grandke's ratio for the window), else at its bin.
    every_bin : bool, optional
        Every bin from 0 to N/2 in place of the peaks.
    rate : float, optional
        Samples a second, for each peak's frequency; without it the frequencies are NaN.
    full_scale : bool or float, optional
        dB re full scale (a full-scale sine is 0 dBFS) rather than re 1 unit squared: True for
        samples scaled to full scale 1.0, or the amplitude X of a full-scale sine in the samples'
        units (0 dBFS is then X^2 / 2).
    length : {"exact", "prefix", "zero-pad"}, optional
        For a count N that is not a power of two: ``"exact"`` refuses it (the refusal names the
        choices), ``"prefix"`` takes the largest power-of-two prefix, ``"zero-pad"`` pads the
        windowed samples with zeros to the next power of two M: bins of rate / M, a spectrum
        interpolated between the samples' own bins, with no finer resolution. ``samples`` of the
        result is the count transformed.
    nan_policy : {"raise", "propagate"}, optional
        What a NaN or an infinity among the samples gets: ``"raise"`` refuses the samples, naming the
        first such sample's index; ``"propagate"`` hands them to the core's transform, over whose every
        bin it spreads. ``"omit"`` is refused: a spectrum depends on where each sample lies.

    Returns
    -------
    Spectrum
        ``samples``, ``dc_power``, ``reference_power`` (the power of 0 dB) and ``peaks``, a `Peaks`
        of arrays ``bin``, ``position``, ``frequency``, ``power`` and ``decibels``.

    Raises
    ------
    MeasurementError
        ``TOLVM_ERROR_REFUSED`` with the core's status for a count that is not a power of two;
        ``TOLVM_ERROR_INVALID_ARGUMENT`` for options out of their range.
    ValueError
        For a window this measurement does not take.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> n = np.arange(64)
    >>> spectrum = tolvuxu.find_peaks(np.cos(2 * np.pi * 8 * n / 64), peaks=1, rate=64.0)
    >>> spectrum.peaks.bin, spectrum.peaks.frequency, spectrum.peaks.power.round(12)
    (array([8]), array([8.]), array([0.5]))
    """
    array, options = _spectrum_options(samples, window, peaks, interpolate, every_bin, rate, full_scale, length, nan_policy)
    lib = measure_library
    # Room for every peak there can be: every bin (measured again when zero padding makes more), or
    # the peaks asked for, of which there are no more than bins (so that a count of two billion asks
    # for no 80 GiB table).
    bins = array.size // 2 + 1
    capacity = bins if every_bin else min(max(options.peaks, 0), bins)
    while True:
        result = sized(SpectrumResult)
        table: Any = np.zeros(max(capacity, 1), dtype=_PEAK)
        check(lib.tolvm_find_peaks(address(array), array.size, ctypes.byref(options), ctypes.byref(result),
                                   address(table), capacity))
        if not every_bin or result.peak_count <= capacity:
            break
        capacity = int(result.peak_count)
    found = table[: min(capacity, int(result.peak_count))]
    return Spectrum(
        int(result.samples),
        float(result.dc_power),
        float(result.reference_power),
        Peaks(*(np.array(found[name]) for name in Peaks._fields)),
    )


class ToneTable(NamedTuple):
    """The peaks of a spectrum read as tones, strongest first, as arrays of one entry a tone."""

    bin: npt.NDArray[np.int64]
    position: npt.NDArray[np.float64]
    frequency: npt.NDArray[np.float64]
    bin_power: npt.NDArray[np.float64]
    power: npt.NDArray[np.float64]
    decibels: npt.NDArray[np.float64]


class Tones(NamedTuple):
    """The one-sided power spectrum's power at DC and its peaks read as tones."""

    samples: int
    dc_power: float
    reference_power: float
    tones: ToneTable


def find_tones(
    samples: Any,
    *,
    window: str = "none",
    peaks: int = 5,
    rate: float | None = None,
    full_scale: bool | float | None = None,
    length: str = "exact",
    nan_policy: str = "raise",
) -> Tones:
    """The strongest peaks of the one-sided power spectrum read as tones, as ``tolvux spectrum``
    lists them: each tone's power is that of the sine, A^2 / 2 for amplitude A, whatever the window
    and wherever between bins the tone lies (a full-scale sine is 0 dBFS).

    The peaks are those of `find_peaks` with the same arguments, in its order; each tone's position
    and power come from the least-squares fit of the window's exact kernel at the tone, its
    mirror's and DC's leakage to the complex bins of its main lobe: the bin's power corrected for
    the window's coherent gain and the scalloping, next to DC and N/2 as well.

    Parameters
    ----------
    samples : array_like or Capture
        N samples, N a power of two. A `Capture` gives its rate and full scale where they are not
        given here.
    window : {"none", "hanning", "blackman-harris-4", "blackman-harris-7"}, optional
        The window applied first, as for `find_peaks`.
    peaks : int, optional
        How many of the strongest local maxima above DC's main lobe.
    rate : float, optional
        Samples a second, for each tone's frequency; without it the frequencies are NaN.
    full_scale : bool or float, optional
        dB re full scale (a full-scale sine is 0 dBFS) rather than re 1 unit squared: True for
        samples scaled to full scale 1.0, or the amplitude X of a full-scale sine in the samples'
        units (0 dBFS is then X^2 / 2).
    length : {"exact", "prefix", "zero-pad"}, optional
        For a count N that is not a power of two: ``"exact"`` refuses it (the refusal names the
        choices), ``"prefix"`` takes the largest power-of-two prefix, ``"zero-pad"`` pads the
        windowed samples with zeros to the next power of two M: bins of rate / M, a spectrum
        interpolated between the samples' own bins, with no finer resolution. ``samples`` of the
        result is the count transformed.
    nan_policy : {"raise", "propagate"}, optional
        As `find_peaks` takes it.

    Returns
    -------
    Tones
        ``samples``, ``dc_power``, ``reference_power`` and ``tones``, a `ToneTable` of arrays
        ``bin``, ``position``, ``frequency``, ``bin_power`` (as `find_peaks` gives it), ``power``
        (the tone's) and ``decibels`` (the tone's power re the reference power).

    Raises
    ------
    MeasurementError
        As `find_peaks`.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> n = np.arange(1024)
    >>> found = tolvuxu.find_tones(np.sin(2 * np.pi * 100.5 * n / 1024), window="hanning", peaks=1, full_scale=True)
    >>> found.tones.position.round(9), found.tones.decibels.round(9)
    (array([100.5]), array([0.]))
    """
    array, options = _spectrum_options(samples, window, peaks, True, False, rate, full_scale, length, nan_policy)
    # No more tones than bins, of which zero padding (to the next power of two, below twice the count)
    # makes at most count + 1.
    capacity = min(max(options.peaks, 0), array.size + 1)
    result = sized(SpectrumResult)
    table: Any = np.zeros(max(capacity, 1), dtype=_TONE)
    check(measure_library.tolvm_find_tones(address(array), array.size, ctypes.byref(options), ctypes.byref(result),
                                           address(table), capacity))
    found = table[: min(capacity, int(result.peak_count))]
    return Tones(
        int(result.samples),
        float(result.dc_power),
        float(result.reference_power),
        ToneTable(*(np.array(found[name]) for name in ToneTable._fields)),
    )


class Harmonics(NamedTuple):
    """The harmonics table of a sine-wave test: orders 2 and up, their positions (in bins, folded into
    the first Nyquist zone), frequencies, powers summed over their lobes, and dB re the fundamental."""

    order: npt.NDArray[np.int32]
    position: npt.NDArray[np.float64]
    frequency: npt.NDArray[np.float64]
    power: npt.NDArray[np.float64]
    dbc: npt.NDArray[np.float64]


class SineTest(NamedTuple):
    """Every figure of a sine-wave test; each a float, or an array of the block's shape for a block."""

    samples: int
    lobe_bins: int
    fundamental_bin: Any
    fundamental_frequency: Any
    amplitude: Any
    fundamental_db: Any
    reference_power: Any
    thd_db: Any
    snr_db: Any
    sinad_db: Any
    enob: Any
    sfdr_db: Any
    noise_bins: Any
    noise_floor_db: Any
    sinad_dbfs: Any
    snr_dbfs: Any
    enob_fs: Any
    warnings: Any
    warning_text: Any
    harmonics: Harmonics


# The figures of each test, doubles; its count of bins, its warnings' bits and text are not.
_COUNTS = ("noise_bins", "warnings")
_FIGURES = tuple(name for name in SineTest._fields[2:-1] if name not in _COUNTS + ("warning_text",))


# The harmonics' room that a sine-wave test starts with.
_HARMONICS_ROOM = 64


def sine_test(
    samples: Any,
    *,
    window: str = "blackman-harris-7",
    harmonics: int = 5,
    rate: float | None = None,
    full_scale: bool | float | None = None,
    axis: int = -1,
    fundamental: float | None = None,
    skip_aliased: bool = False,
    records: int = 1,
    length: str = "exact",
    nan_policy: str = "raise",
) -> SineTest:
    """The sine-wave test of IEEE Std 1241 by its spectral method, as ``tolvux sine`` prints it.

    Parameters
    ----------
    samples : array_like or Capture
        N samples along `axis`, N a power of two; an N-D block is tested slice by slice. A `Capture`
        gives its rate and full scale where they are not given here.
    window : {"blackman-harris-7", "blackman-harris-4", "hanning", "none"}, optional
        The window (``"blackman-harris"`` is the four-term one); ``"none"`` only for coherent
        sampling, a whole number of periods.
    harmonics : int, optional
        Harmonics 2 to ``harmonics + 1`` make the distortion; at most 65536.
    rate : float, optional
        Samples a second, for the frequencies; without it they are NaN.
    full_scale : bool or float, optional
        dB re full scale rather than re 1 unit squared: True for samples scaled to full scale 1.0,
        or the amplitude X of a full-scale sine in the samples' units.
    axis : int, optional
        The axis of the samples of each test; default the last.
    fundamental : float, optional
        The fundamental named: its frequency with a rate, else its bin; without it, the tone above
        DC whose main lobe holds the most power.
    skip_aliased : bool, optional
        Leave out the harmonics above the Nyquist frequency, which alias.
    records : int, optional
        Split the samples into this many equal records (each a power of two long) and test the mean
        of their power spectra, bin by bin; ``samples`` is then one record's length.
    length : {"exact", "prefix"}, optional
        For records that are not a power of two long: ``"exact"`` refuses them, ``"prefix"`` takes
        the largest power of two that `records` of them fit in. Zero padding is the spectrum's
        alone: padded bins share their noise, which the test measures bin by bin.

    nan_policy : {"raise"}, optional
        A NaN or an infinity among the samples is refused, naming the first such sample's index;
        ``"propagate"`` and ``"omit"`` are refused too, for a NaN leaves the spectrum no tone to measure.
    Returns
    -------
    SineTest
        ``samples`` and ``lobe_bins`` (bins each side of a tone), then ``fundamental_bin``,
        ``fundamental_frequency``, ``amplitude``, ``fundamental_db``, ``reference_power``,
        ``thd_db``, ``snr_db``, ``sinad_db``, ``enob``, ``sfdr_db``, ``noise_bins`` (the bins no
        tone took) and ``noise_floor_db`` (their mean power in dB re the reference power, on the
        scale of ``find_peaks(..., window=the same, every_bin=True).peaks.decibels``; NaN without
        noise bins), ``sinad_dbfs``, ``snr_dbfs`` and ``enob_fs`` (re a full-scale sine, ENOB re full
        scale (SINAD_FS - 1.76) / 6.02; NaN without a full scale), ``warnings`` (bits of
        ``TOLVM_SINE_WARNING_*``: 1 a harmonic on the fundamental's bins, 2 a second tone inside its
        lobe, 4 no bin left for noise, so that SNR, SINAD and ENOB are NaN) and ``warning_text``: floats (``noise_bins`` and ``warnings`` ints, ``warning_text`` a
        str) for 1-D samples, arrays of the block's shape without `axis` for a block. ``harmonics``
        is a `Harmonics` of
        arrays whose last axis runs over the harmonics measured (slices that measure fewer are padded
        with order 0 and NaN).

    Raises
    ------
    MeasurementError
        For the lowest slice the library refuses: ``TOLVM_ERROR_REFUSED`` with the core's status for
        a count that is not a power of two, ``TOLVM_ERROR_BAD_INPUT`` for samples with a NaN or an
        infinity, no tone (pure DC or silence), the strongest tone inside DC's lobe, or a record too
        short for DC's lobe, the fundamental's and a bin besides (8, 16, 32 and 64 samples for no
        window, Hanning and the Blackman-Harris windows).
    ValueError
        For a window this measurement does not take.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> n = np.arange(1024)
    >>> test = tolvuxu.sine_test(0.5 * np.sin(2 * np.pi * 37 * n / 1024), window="none", harmonics=2, rate=1024.0)
    >>> test.fundamental_frequency, round(test.amplitude, 12), test.harmonics.order
    (37.0, 0.5, array([2, 3], dtype=int32))
    """
    chosen_scale, amplitude = _full_scale(full_scale)
    array, chosen_rate, scale = measured(samples, rate, chosen_scale, axis=axis)
    options = sized(SineOptions)
    lib = measure_library
    lib.tolvm_sine_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    options.nan_policy = _nan_policy(nan_policy)
    options.window = _window(window, _SPECTRAL_WINDOWS)
    options.fundamental = float("nan") if fundamental is None else float(fundamental)
    options.skip_aliased = bool(skip_aliased)
    options.records = _arrays.int32(records, "records")
    options.harmonics = _arrays.int32(harmonics, "harmonics")
    options.sample_rate = chosen_rate
    options.full_scale = scale
    options.full_scale_amplitude = amplitude
    options.length = _length(length, ("exact", "prefix"))
    # Room for the usual few harmonics; a test that measures more is measured again into room for all
    # of them, and a count beyond what the library measures is refused by its first call, before any
    # table of that size is asked for.
    capacity = min(max(options.harmonics, 0), _HARMONICS_ROOM)
    batch = array.shape[:-1]
    total = int(np.prod(batch, dtype=np.int64))
    count = array.shape[-1]
    rows = array.reshape(total, count) if total else array.reshape(0, count)
    figures = np.empty((len(_FIGURES), total))
    tables: Any = np.zeros((total, max(capacity, 1)), dtype=_HARMONIC)
    counts = np.zeros(total, dtype=np.int64)
    noise_bins = np.zeros(total, dtype=np.int64)
    warnings = np.zeros(total, dtype=np.int32)
    texts = np.empty(total, dtype=object)
    lobe_bins = 0
    record_length = count // max(int(records), 1)
    for k in range(total):
        row = rows[k]
        result = sized(SineResult)
        table = tables[k]
        check(lib.tolvm_sine_test(address(row), count, ctypes.byref(options), ctypes.byref(result),
                                  address(table), capacity))
        if result.harmonic_count > capacity:
            # More than asked for: measured again into room for all of them.
            wider: Any = np.zeros((total, int(result.harmonic_count)), dtype=_HARMONIC)
            wider[:, :capacity] = tables[:, :capacity]
            tables, capacity = wider, int(result.harmonic_count)
            result = sized(SineResult)
            check(lib.tolvm_sine_test(address(row), count, ctypes.byref(options), ctypes.byref(result),
                                      address(tables[k]), capacity))
        counts[k] = result.harmonic_count
        noise_bins[k] = result.noise_bins
        warnings[k] = result.warnings
        texts[k] = result.warning_text.decode("utf-8", "replace")
        lobe_bins = int(result.lobe_bins)
        record_length = int(result.samples)
        for f, name in enumerate(_FIGURES):
            figures[f, k] = getattr(result, name)
    width = int(counts.max()) if total else capacity
    table_rows = tables[:, :width]
    for k in np.flatnonzero(counts < width):
        table_rows[k, counts[k]:]["order"] = 0
        for name in ("position", "frequency", "power", "dbc"):
            table_rows[k, counts[k]:][name] = np.nan
    columns = Harmonics(*(np.array(table_rows[name]).reshape(batch + (width,)) for name in Harmonics._fields))
    shaped = {name: figure.reshape(batch) for name, figure in zip(_FIGURES, figures)}
    values: dict[str, Any] = {name: float(figure[()]) for name, figure in shaped.items()} if not batch else shaped
    values["noise_bins"] = int(noise_bins[0]) if not batch else noise_bins.reshape(batch)
    values["warnings"] = int(warnings[0]) if not batch else warnings.reshape(batch)
    values["warning_text"] = str(texts[0]) if not batch else texts.reshape(batch)
    return SineTest(record_length, lobe_bins, harmonics=columns, **values)
