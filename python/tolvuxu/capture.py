"""Captures: samples read from text files (with header lines, delimiters and columns), WAV files and
raw binary frames by the measurement library, with the rate and full scale their files state."""

from __future__ import annotations

import ctypes
import math
import os
from dataclasses import dataclass, field
from typing import Any, Sequence, Union

import numpy as np
import numpy.typing as npt

from . import _arrays
from ._measure_library import CaptureInfo, CaptureOptions, Column, check, measure_library, sized, text

# The kinds of tolvm_capture_kind that `format` names; any other format is one of raw frames.
_KINDS = {None: 0, "text": 1, "wav": 2, "npy": 4}
_RAW = 3
_KIND_NAMES = {1: "text", 2: "wav", 3: "raw", 4: "npy"}

ColumnName = Union[int, str]


@dataclass(frozen=True)
class Capture:
    """One series of a capture.

    Attributes
    ----------
    samples : ndarray
        The samples, float64.
    rate : float or None
        The sample rate the file states (a WAV file's), None when it states none.
    full_scale : bool
        Whether the samples are scaled so that full scale is 1.0 (WAV files, raw integers).
    name : str
        The column's name in the header line, "" when it has none.
    source : str
        The path read, or ``"<stdin>"`` for ``"-"``.
    kind : str
        What was read: ``"text"``, ``"wav"``, ``"raw"`` or ``"npy"``.
    header_line : int
        The header line that was passed over, 0 when the text has none.
    header : str
        Its names joined by ``","``; ``""`` when there is none.
    truncated : bool
        Whether a WAV file held fewer frames than its header declares (read with
        ``allow_truncated=True``).
    declared_count : int or None
        The frames a WAV file's header declares, None when it declares none.
    """

    samples: npt.NDArray[np.float64] = field(repr=False)
    rate: float | None
    full_scale: bool
    name: str
    source: str
    kind: str = "text"
    header_line: int = 0
    header: str = ""
    truncated: bool = False
    declared_count: int | None = None


def _column(value: Any) -> Column:
    if isinstance(value, str):
        return Column(0, value.encode("utf-8"))
    if isinstance(value, (int, np.integer)) and not isinstance(value, bool):
        if not 1 <= int(value) <= 2**31 - 1:
            raise ValueError(f"column {int(value)} does not exist: columns are numbered from 1")
        return Column(int(value), None)
    raise TypeError(f"a column is a number from 1 or a name, not {type(value).__name__}")


def _options(
    columns: Sequence[ColumnName] | None,
    delimiter: str | None,
    skip: int,
    format: str | None,
    channels: int,
    channel: int,
    decimal_comma: bool,
    allow_truncated: bool,
) -> tuple[CaptureOptions, Any]:
    options = sized(CaptureOptions)
    measure_library.tolvm_capture_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    keep: list[Any] = []
    if format is None or format.lower() in _KINDS:
        options.kind = _KINDS[format.lower() if format else None]
    else:
        options.kind = _RAW
        options.raw_format = format.encode("ascii", errors="replace")
    if delimiter is not None:
        encoded = delimiter.encode("utf-8")
        if len(encoded) != 1:
            raise ValueError(f"a delimiter is one character (',', ';', '\\t' or ' '), not {delimiter!r}")
        options.delimiter = encoded
    options.skip_lines = int(skip)
    if columns:
        array = (Column * len(columns))(*(_column(value) for value in columns))
        keep.append(array)
        options.columns = array
        options.column_count = len(columns)
    options.channels = int(channels)
    options.channel = int(channel)
    options.decimal_comma = 1 if decimal_comma else 0
    options.allow_truncated = 1 if allow_truncated else 0
    return options, keep


def _series(handle: ctypes.c_void_p, series: int) -> Capture:
    lib = measure_library
    info = sized(CaptureInfo)
    check(lib.tolvm_capture_info_of(handle, series, ctypes.byref(info)))
    count = ctypes.c_int64(0)
    pointer = lib.tolvm_capture_samples(handle, series, ctypes.byref(count))
    samples = np.empty(count.value)
    if count.value:
        ctypes.memmove(samples.ctypes.data, pointer, samples.nbytes)
    return Capture(
        samples=samples,
        rate=None if math.isnan(info.sample_rate) else float(info.sample_rate),
        full_scale=bool(info.full_scale),
        name=text(info.name),
        source=text(info.source),
        kind=_KIND_NAMES.get(info.kind, "text"),
        header_line=int(info.header_line),
        header=text(info.header),
        truncated=bool(info.truncated),
        declared_count=None if info.declared_count < 0 else int(info.declared_count),
    )


def read_capture(
    path: str | os.PathLike[str],
    *,
    column: ColumnName | None = None,
    columns: Sequence[ColumnName] | None = None,
    delimiter: str | None = None,
    skip: int = 0,
    format: str | None = None,
    channels: int = 1,
    channel: int = 1,
    decimal_comma: bool = False,
    allow_truncated: bool = False,
) -> Any:
    r"""Reads a capture as the tolvux tool does.

    Parameters
    ----------
    path : str or path-like
        The file, or ``"-"`` for standard input. A regular file that starts as a WAV file or an
        .npy file (``numpy.save``) does is read as one, anything else as text: numbers separated by
        white space, commas or new lines, ``#`` starting a comment, decimals or hexadecimal floats
        (``0x1.8p+0``), inf and nan. A first line whose first field does not start as a number does
        (a digit, a sign, a point) is a header line naming the columns; a malformed number there is
        an error, as on any other line. An .npy array (versions 1.0 to 3.0, C order) is 1-D, or 2-D
        with its columns chosen by number; of floats (f4, f8) as they are, or integers (i1 to i8,
        u1 to u8) as their values, not scaled.
    column : int or str, optional
        Read only this column of each line (of each row of a 2-D .npy array, by number): its number
        from 1, or the name the header line gives it.
        Default: every number of the file, in order, when it holds one column or a listing (numbers
        split by blanks, wrapped over lines as they come); a text of several columns (a header line
        of several names, or lines that all hold the same count of fields above one split by
        commas, semicolons or tabs) is refused without a column chosen.
    columns : sequence of int or str, optional
        Several columns at once, one `Capture` each; in place of `column`.
    delimiter : str, optional
        Split fields at this character only: ``","``, ``";"``, ``"\t"`` or ``" "``. Default: any run
        of white space and commas.
    skip : int, optional
        Lines passed over whole before the header line or the first number.
    format : str, optional
        ``"text"``, ``"wav"`` or ``"npy"`` to read the file as that whatever it starts with, or the
        sample format of raw binary frames: ``"f64le"``, ``"f32le"``, ``"s16le"``, ``"s24le"``,
        ``"s32le"`` or their ``"...be"`` forms (integers scaled to full scale 1.0).
    channels : int, optional
        Raw frames: the samples a frame holds.
    channel : int, optional
        WAV files and raw frames: the channel read, from 1.
    decimal_comma : bool, optional
        Text: read ``"1,5"`` as 1.5. The delimiter must then not be ``","``, and the default one is
        any run of white space alone.
    allow_truncated : bool, optional
        WAV files: read the frames of a file shorter than its header declares (the `Capture` says
        ``truncated``) rather than refuse it.

    Returns
    -------
    Capture or tuple of Capture
        One `Capture`; with `columns`, a tuple of one per column in the order given.

    Raises
    ------
    MeasurementError
        ``TOLVM_ERROR_BAD_INPUT`` for a file that cannot be read or holds other than the numbers
        asked for, the message naming the file and line; ``TOLVM_ERROR_UNSUPPORTED`` for a WAV file
        in a build that reads none; ``TOLVM_ERROR_INVALID_ARGUMENT`` for options out of their range.

    Examples
    --------
    >>> import os, tempfile, tolvuxu
    >>> path = os.path.join(tempfile.mkdtemp(), "capture.csv")
    >>> _ = open(path, "w").write("time,volts\n0,0.5\n1,0x1p-2\n")
    >>> capture = tolvuxu.read_capture(path, column="volts")
    >>> capture.samples, capture.name, capture.rate
    (array([0.5 , 0.25]), 'volts', None)
    >>> [series.name for series in tolvuxu.read_capture(path, columns=[1, "volts"])]
    ['time', 'volts']
    """
    if column is not None and columns is not None:
        raise TypeError("read_capture takes column or columns, not both")
    chosen = columns if columns is not None else ([column] if column is not None else None)
    if columns is not None and len(columns) == 0:
        raise ValueError("columns names no column")
    options, keep = _options(chosen, delimiter, skip, format, channels, channel, decimal_comma, allow_truncated)
    lib = measure_library
    handle = ctypes.c_void_p()
    check(lib.tolvm_capture_read(os.fsencode(path), ctypes.byref(options), ctypes.byref(handle)))
    try:
        series = [_series(handle, k) for k in range(lib.tolvm_capture_series_count(handle))]
    finally:
        lib.tolvm_capture_free(handle)
        del keep
    return tuple(series) if columns is not None else series[0]


def parse_number(text: str) -> float:
    """A number as `read_capture` reads it from a file and the tolvux tool takes it as an option.

    Parameters
    ----------
    text : str
        The whole text of the number: a decimal (``"-1.5"``, ``"2e-3"``, ``"+7"``), a hexadecimal
        float as ``--exact`` prints it (``"0x1.8p+0"``), ``"inf"`` or ``"nan"``. Leading or trailing
        characters, ``1_000`` and the other spellings that Python's ``float`` also takes make it no
        number.

    Returns
    -------
    float
        The nearest double.

    Raises
    ------
    MeasurementError
        ``TOLVM_ERROR_BAD_INPUT`` for a text that is not a number, or one beyond the doubles' range.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.parse_number("0x1.8p+0")
    1.5
    >>> tolvuxu.parse_number("1e")
    Traceback (most recent call last):
    ...
    tolvuxu._status.MeasurementError: "1e" is not a number
    """
    encoded = text.encode("utf-8", errors="surrogateescape")
    value = ctypes.c_double()
    check(measure_library.tolvm_parse_number(encoded, len(encoded), ctypes.byref(value)))
    return value.value


def reads_wav() -> bool:
    """Whether this build of the measurement library reads WAV files (it does through libsndfile).

    Returns
    -------
    bool
        True where `read_capture` reads WAV files; elsewhere it raises ``TOLVM_ERROR_UNSUPPORTED``
        for one.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.reads_wav() in (True, False)
    True
    """
    return bool(measure_library.tolvm_capture_reads_wav())


def measured(
    values: Any, rate: float | None, full_scale: bool | None, name: str = "samples", axis: Any = -1
) -> tuple[npt.NDArray[np.float64], float, bool]:
    """The samples of a measurement as one C-contiguous float64 array with `axis` last, its rate (NaN
    for none) and full scale: a `Capture` gives its own where the caller gives none."""
    if isinstance(values, Capture):
        if rate is None:
            rate = values.rate
        if full_scale is None:
            full_scale = values.full_scale
        values = values.samples
    array = _arrays.along(values, name, axis, 2**63 - 1)
    if rate is None:
        chosen = math.nan
    else:
        chosen = _arrays.real(rate, "rate")
    return array, chosen, bool(full_scale)
