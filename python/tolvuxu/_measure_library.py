"""Finding and loading the measurement module, the C structs of its interface, and the signature of
every function the package calls.

The module is loaded after the core module and looked for in the same order, the first place that
names one being the only one tried:

1. the file that the environment variable ``TOLVUXU_MEASURE_LIBRARY`` names;
2. the module under its run-time name in this package's own folder (``libtolvuxu_measure.so.1`` on
   Linux, ``tolvuxu_measure.dll`` on Windows);
3. the system's library search path, under the same name.

The measurement module depends on the core module under its run-time name (``libtolvuxu.so.18``),
which the package has already loaded: the system's loader hands it that one, wherever it came from,
so that the measurements run on the very core that the package's own calls reach.
"""

from __future__ import annotations

import ctypes
import os
import sys
from typing import Any

from ._library import PACKAGE_DIR, LibraryNotFoundError, _open, library
from ._status import MeasurementError

if sys.platform == "win32":
    MEASURE_LIBRARY_NAME = "tolvuxu_measure.dll"
else:
    MEASURE_LIBRARY_NAME = "libtolvuxu_measure.so.1"

_size_t = ctypes.c_size_t
_int32 = ctypes.c_int32
_int64 = ctypes.c_int64
_double = ctypes.c_double
_text = ctypes.c_char_p


class Column(ctypes.Structure):
    _fields_ = [("number", _int32), ("name", _text)]


class CaptureOptions(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("kind", _int32),
        ("delimiter", ctypes.c_char),
        ("skip_lines", _int64),
        ("columns", ctypes.POINTER(Column)),
        ("column_count", _size_t),
        ("raw_format", _text),
        ("channels", _int32),
        ("channel", _int32),
    ]


class CaptureInfo(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("count", _int64),
        ("sample_rate", _double),
        ("full_scale", _int32),
        ("kind", _int32),
        ("last_line", _int64),
        ("source", _text),
        ("name", _text),
    ]


class StatisticsOptions(ctypes.Structure):
    _fields_ = [("size", _size_t), ("bins", _int32), ("has_threshold", _int32), ("threshold", _double)]


class StatisticsResult(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("samples", _int64),
        ("mean", _double),
        ("deviation", _double),
        ("dc", _double),
        ("ac", _double),
        ("bins", _int32),
        ("low", _double),
        ("high", _double),
        ("amplitude", _double),
        ("threshold", _double),
        ("duty_cycle", _double),
    ]


class SpectrumOptions(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("window", _int32),
        ("peaks", _int32),
        ("interpolate", _int32),
        ("every_bin", _int32),
        ("sample_rate", _double),
        ("full_scale", _int32),
    ]


class Peak(ctypes.Structure):
    _fields_ = [("bin", _int64), ("position", _double), ("frequency", _double), ("power", _double), ("decibels", _double)]


class SpectrumResult(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("samples", _int64),
        ("dc_power", _double),
        ("reference_power", _double),
        ("peak_count", _int64),
    ]


class SineOptions(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("window", _int32),
        ("harmonics", _int32),
        ("sample_rate", _double),
        ("full_scale", _int32),
        ("fundamental", _double),
        ("skip_aliased", _int32),
        ("records", _int32),
    ]


class Harmonic(ctypes.Structure):
    _fields_ = [("order", _int32), ("position", _double), ("frequency", _double), ("power", _double), ("dbc", _double)]


class SineResult(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("samples", _int64),
        ("lobe_bins", _int64),
        ("fundamental_bin", _double),
        ("fundamental_frequency", _double),
        ("amplitude", _double),
        ("fundamental_db", _double),
        ("reference_power", _double),
        ("thd_db", _double),
        ("snr_db", _double),
        ("sinad_db", _double),
        ("enob", _double),
        ("sfdr_db", _double),
        ("harmonic_count", _int32),
        ("noise_bins", _int64),
        ("noise_floor_db", _double),
        ("warnings", _int32),
        ("sinad_dbfs", _double),
        ("snr_dbfs", _double),
        ("enob_fs", _double),
        ("warning_text", ctypes.c_char * 256),
    ]


class FitOptions(ctypes.Structure):
    _fields_ = [("size", _size_t), ("order", _int32)]


class FitResult(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("points", _int64),
        ("order", _int32),
        ("slope", _double),
        ("intercept", _double),
        ("residual_rms", _double),
        ("largest_residual", _double),
        ("largest_residual_x", _double),
        ("r_squared", _double),
    ]


class ValidationOptions(ctypes.Structure):
    _fields_ = [("size", _size_t), ("nist_folder", _text), ("caller", _text)]


class RecordItem(ctypes.Structure):
    _fields_ = [("size", _size_t), ("key", _text), ("label", _text), ("value", _text)]


class RecordCheck(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("section_key", _text),
        ("section_title", _text),
        ("name", _text),
        ("passed", _int32),
        ("detail", _text),
    ]


def sized(struct: type[ctypes.Structure]) -> Any:
    """A struct of the interface with its leading size set, as every call requires."""
    value = struct()
    value.size = ctypes.sizeof(struct)
    return value


_p = ctypes.POINTER
_handle = ctypes.c_void_p
_doubles = ctypes.c_void_p  # arrays are handed over as addresses

# Every function the package calls: (arguments, result).
_SIGNATURES: dict[str, tuple[Any, Any]] = {
    "tolvm_error_name": ((_int32,), _text),
    "tolvm_last_error_message": ((), _text),
    "tolvm_last_error_code": ((), _int32),
    "tolvm_last_error_status": ((), _int32),
    "tolvm_describe_status": ((_int32, ctypes.c_char_p, _size_t), _size_t),
    "tolvm_version": ((), _text),
    "tolvm_capture_options_init": ((_p(CaptureOptions),), None),
    "tolvm_capture_read": ((_text, _p(CaptureOptions), _p(_handle)), _int32),
    "tolvm_capture_series_count": ((_handle,), _size_t),
    "tolvm_capture_samples": ((_handle, _size_t, _p(_int64)), _p(_double)),
    "tolvm_capture_info_of": ((_handle, _size_t, _p(CaptureInfo)), _int32),
    "tolvm_capture_free": ((_handle,), None),
    "tolvm_capture_is_wav": ((_text,), _int32),
    "tolvm_capture_reads_wav": ((), _int32),
    "tolvm_statistics_options_init": ((_p(StatisticsOptions),), None),
    "tolvm_statistics": ((_doubles, _int64, _p(StatisticsOptions), _p(StatisticsResult)), _int32),
    "tolvm_bin_frequency": ((_double, _int64, _double), _double),
    "tolvm_spectrum_options_init": ((_p(SpectrumOptions),), None),
    "tolvm_find_peaks": ((_doubles, _int64, _p(SpectrumOptions), _p(SpectrumResult), _doubles, _int64), _int32),
    "tolvm_sine_options_init": ((_p(SineOptions),), None),
    "tolvm_sine_test": ((_doubles, _int64, _p(SineOptions), _p(SineResult), _doubles, _int64), _int32),
    "tolvm_fit_options_init": ((_p(FitOptions),), None),
    "tolvm_fit": (
        (_doubles, _doubles, _int64, _p(FitOptions), _p(FitResult), _doubles, _doubles, _doubles),
        _int32,
    ),
    "tolvm_validation_options_init": ((_p(ValidationOptions),), None),
    "tolvm_validate": ((_p(ValidationOptions), _p(_handle)), _int32),
    "tolvm_record_passed": ((_handle,), _int32),
    "tolvm_record_item_count": ((_handle,), _size_t),
    "tolvm_record_item_at": ((_handle, _size_t, _p(RecordItem)), _int32),
    "tolvm_record_check_count": ((_handle,), _size_t),
    "tolvm_record_failure_count": ((_handle,), _size_t),
    "tolvm_record_check_at": ((_handle, _size_t, _p(RecordCheck)), _int32),
    "tolvm_record_text": ((_handle,), _text),
    "tolvm_record_json": ((_handle,), _text),
    "tolvm_record_summary": ((_handle,), _text),
    "tolvm_record_free": ((_handle,), None),
}


def _load_module() -> ctypes.CDLL:
    # The core first: the measurement module's dependency on it is then met by the one loaded.
    core = library.module
    named = os.environ.get("TOLVUXU_MEASURE_LIBRARY")
    if named:
        try:
            return _open(named)
        except OSError as error:
            raise LibraryNotFoundError(
                f"tolvuxu: TOLVUXU_MEASURE_LIBRARY names {named!r}, which cannot be loaded: {error}"
            ) from None
    beside = PACKAGE_DIR / MEASURE_LIBRARY_NAME
    if beside.exists():
        try:
            return _open(beside)
        except OSError as error:
            raise LibraryNotFoundError(f"tolvuxu: {beside} cannot be loaded: {error}") from None
    try:
        return _open(MEASURE_LIBRARY_NAME, **({"winmode": 0} if sys.platform == "win32" else {}))
    except OSError as error:
        raise LibraryNotFoundError(
            f"tolvuxu: the measurement library {MEASURE_LIBRARY_NAME} was not found. TOLVUXU_MEASURE_LIBRARY is "
            f"not set, {PACKAGE_DIR} holds no {MEASURE_LIBRARY_NAME}, and the system's library path has none "
            f"({error}). It is built beside {core._name}; set TOLVUXU_MEASURE_LIBRARY to its path, or install it."
        ) from None


class _MeasureLibrary:
    """The measurement module, loaded on the first measurement, each function bound with its C
    signature on its first call.

    Loading waits for the first measurement, so that the package's core routines work where the
    measurement module is not installed.
    """

    def __init__(self) -> None:
        self._module: ctypes.CDLL | None = None

    @property
    def module(self) -> ctypes.CDLL:
        if self._module is None:
            self._module = _load_module()
        return self._module

    def __getattr__(self, name: str) -> Any:
        # Reached once a function: bound, it is an attribute of the instance from then on.
        if name not in _SIGNATURES:
            raise AttributeError(name)
        module = self.module
        try:
            function = getattr(module, name)
        except AttributeError:
            raise LibraryNotFoundError(
                f"tolvuxu: {module._name} has no {name}: it is not the measurement library this package was "
                f"written for"
            ) from None
        function.argtypes, function.restype = _SIGNATURES[name]
        setattr(self, name, function)
        return function


measure_library = _MeasureLibrary()


def _decoded(text: bytes | None) -> str:
    return (text or b"").decode("utf-8", errors="replace")


def last_error() -> MeasurementError:
    """The error of the last failed call on this thread, as the library words it."""
    lib = measure_library
    code = lib.tolvm_last_error_code()
    status = lib.tolvm_last_error_status()
    return MeasurementError(code, _decoded(lib.tolvm_error_name(code)), _decoded(lib.tolvm_last_error_message()), status)


def check(code: int) -> None:
    """Raises the thread's last error when a call returned anything but TOLVM_OK."""
    if code != 0:
        raise last_error()


def text(value: bytes | None) -> str:
    """A text of the library's (UTF-8) as a str; null as ""."""
    return _decoded(value)

