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
import sys
from typing import Any

from ._library import LibraryNotFoundError, find_module, library
from ._non_finite import NonFiniteError, policy_code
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
        ("allow_truncated", _int32),
        ("decimal_comma", _int32),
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
        ("header_line", _int64),
        ("header", _text),
        ("truncated", _int32),
        ("declared_count", _int64),
        ("first_non_finite_line", _int64),
    ]


class StatisticsOptions(ctypes.Structure):
    _fields_ = [("size", _size_t), ("bins", _int32), ("has_threshold", _int32), ("threshold", _double), ("nan_policy", _int32)]


# The figures of a statistics result that can be without a value (tolvm_statistics_figure).
STATISTICS_FIGURE_COUNT = 11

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
        ("sample_deviation", _double),
        ("mean_uncertainty", _double),
        ("degrees_of_freedom", _int64),
        ("unavailable", ctypes.c_uint32),
        ("unavailable_text", (ctypes.c_char * 256) * STATISTICS_FIGURE_COUNT),
    ]


# The figures of StatisticsResult that can be without a value, by their tolvm_statistics_figure.

class SpectrumOptions(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("window", _int32),
        ("peaks", _int32),
        ("interpolate", _int32),
        ("every_bin", _int32),
        ("sample_rate", _double),
        ("full_scale", _int32),
        ("full_scale_amplitude", _double),
        ("length", _int32),
        ("nan_policy", _int32),
    ]


class Peak(ctypes.Structure):
    _fields_ = [("bin", _int64), ("position", _double), ("frequency", _double), ("power", _double), ("decibels", _double)]


class Tone(ctypes.Structure):
    _fields_ = [
        ("bin", _int64),
        ("position", _double),
        ("frequency", _double),
        ("bin_power", _double),
        ("power", _double),
        ("decibels", _double),
    ]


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
        ("full_scale_amplitude", _double),
        ("length", _int32),
        ("nan_policy", _int32),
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


class SineFitOptions(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("frequency", _double),
        ("sample_rate", _double),
        ("full_scale", _int32),
        ("full_scale_range", _double),
        ("max_iterations", _int32),
        ("tolerance", _double),
        ("nan_policy", _int32),
        ("full_scale_amplitude", _double),
    ]


class SineFitResult(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("samples", _int64),
        ("four_parameter", _int32),
        ("iterations", _int32),
        ("frequency", _double),
        ("frequency_hz", _double),
        ("a", _double),
        ("b", _double),
        ("offset", _double),
        ("amplitude", _double),
        ("phase", _double),
        ("residual_rms", _double),
        ("enob", _double),
        ("enob_full_scale", _double),
    ]


class FitOptions(ctypes.Structure):
    _fields_ = [("size", _size_t), ("order", _int32), ("scaled", _int32), ("nan_policy", _int32)]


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
        ("degrees_of_freedom", _int64),
        ("residual_standard_error", _double),
        ("slope_uncertainty", _double),
        ("intercept_uncertainty", _double),
        ("condition_number", _double),
        ("scaled", _int32),
        ("scaled_low", _double),
        ("scaled_high", _double),
        ("warnings", _int32),
        ("r_squared_unavailable", ctypes.c_char * 64),
        ("uncertainty_unavailable", ctypes.c_char * 96),
    ]


class FitArrays(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("coefficients", ctypes.c_void_p),
        ("fitted", ctypes.c_void_p),
        ("residuals", ctypes.c_void_p),
        ("uncertainties", ctypes.c_void_p),
        ("covariance", ctypes.c_void_p),
        ("scaled_coefficients", ctypes.c_void_p),
    ]


class PulseOptions(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("bins", _int32),
        ("has_levels", _int32),
        ("low", _double),
        ("high", _double),
        ("low_reference", _double),
        ("mid_reference", _double),
        ("high_reference", _double),
        ("state_band", _double),
        ("window", _int64),
        ("sample_rate", _double),
        ("nan_policy", _int32),
    ]


class Transition(ctypes.Structure):
    _fields_ = [
        ("polarity", _int32),
        ("start", _int64),
        ("end", _int64),
        ("low_instant", _double),
        ("mid_instant", _double),
        ("high_instant", _double),
        ("duration", _double),
        ("duration_seconds", _double),
        ("slew_rate", _double),
        ("slew_rate_seconds", _double),
        ("preshoot", _double),
        ("overshoot", _double),
        ("undershoot", _double),
        ("width", _double),
        ("period", _double),
    ]


class PulseResult(ctypes.Structure):
    _fields_ = [
        ("size", _size_t),
        ("samples", _int64),
        ("bins", _int32),
        ("low", _double),
        ("high", _double),
        ("amplitude", _double),
        ("low_reference", _double),
        ("mid_reference", _double),
        ("high_reference", _double),
        ("band", _double),
        ("sample_rate", _double),
        ("transition_count", _int64),
        ("rising_count", _int64),
        ("falling_count", _int64),
        ("rise_time", _double),
        ("rise_time_seconds", _double),
        ("fall_time", _double),
        ("fall_time_seconds", _double),
        ("rising_slew_rate", _double),
        ("falling_slew_rate", _double),
        ("preshoot", _double),
        ("overshoot", _double),
        ("undershoot", _double),
        ("positive_pulses", _int64),
        ("positive_width", _double),
        ("positive_width_seconds", _double),
        ("negative_pulses", _int64),
        ("negative_width", _double),
        ("negative_width_seconds", _double),
        ("periods", _int64),
        ("period", _double),
        ("period_seconds", _double),
        ("frequency", _double),
        ("frequency_hz", _double),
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


def nan_policy(value: Any) -> int:
    """The library's code for a ``nan_policy`` as scipy.stats spells it: "raise", "propagate" or "omit"."""
    return policy_code(value)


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
    "tolvm_last_error_sample": ((), _int64),
    "tolvm_describe_status": ((_int32, ctypes.c_char_p, _size_t), _size_t),
    "tolvm_version": ((), _text),
    "tolvm_parse_number": ((ctypes.c_char_p, _size_t, ctypes.POINTER(ctypes.c_double)), _int32),
    "tolvm_first_non_finite": ((_doubles, _int64), _int64),
    "tolvm_apply_nan_policy": ((_doubles, _int64, _int32, _int32, _text, _doubles, _p(_int64)), _int32),
    "tolvm_capture_options_init_size": ((_p(CaptureOptions), _size_t), None),
    "tolvm_capture_read": ((_text, _p(CaptureOptions), _p(_handle)), _int32),
    "tolvm_capture_series_count": ((_handle,), _size_t),
    "tolvm_capture_samples": ((_handle, _size_t, _p(_int64)), _p(_double)),
    "tolvm_capture_info_of": ((_handle, _size_t, _p(CaptureInfo)), _int32),
    "tolvm_capture_free": ((_handle,), None),
    "tolvm_capture_is_wav": ((_text,), _int32),
    "tolvm_capture_reads_wav": ((), _int32),
    "tolvm_capture_kind_of": ((_text,), _int32),
    "tolvm_statistics_figure_name": ((_int32,), _text),
    "tolvm_statistics_options_init_size": ((_p(StatisticsOptions), _size_t), None),
    "tolvm_statistics": ((_doubles, _int64, _p(StatisticsOptions), _p(StatisticsResult)), _int32),
    "tolvm_bin_frequency": ((_double, _int64, _double), _double),
    "tolvm_spectrum_options_init_size": ((_p(SpectrumOptions), _size_t), None),
    "tolvm_find_peaks": ((_doubles, _int64, _p(SpectrumOptions), _p(SpectrumResult), _doubles, _int64), _int32),
    "tolvm_find_tones": ((_doubles, _int64, _p(SpectrumOptions), _p(SpectrumResult), _doubles, _int64), _int32),
    "tolvm_sine_options_init_size": ((_p(SineOptions), _size_t), None),
    "tolvm_sine_test": ((_doubles, _int64, _p(SineOptions), _p(SineResult), _doubles, _int64), _int32),
    "tolvm_fit_options_init_size": ((_p(FitOptions), _size_t), None),
    "tolvm_fit": (
        (_doubles, _doubles, _int64, _p(FitOptions), _p(FitResult), _doubles, _doubles, _doubles),
        _int32,
    ),
    "tolvm_sine_fit_options_init_size": ((_p(SineFitOptions), _size_t), None),
    "tolvm_sine_fit": ((_doubles, _int64, _p(SineFitOptions), _p(SineFitResult), _doubles), _int32),
    "tolvm_pulse_options_init_size": ((_p(PulseOptions), _size_t), None),
    "tolvm_pulses": ((_doubles, _int64, _p(PulseOptions), _p(PulseResult), _doubles, _int64), _int32),
    "tolvm_fit_into": ((_doubles, _doubles, _int64, _p(FitOptions), _p(FitResult), _p(FitArrays)), _int32),
    "tolvm_fit_warning_text": ((_p(FitResult),), _text),
    "tolvm_validation_options_init_size": ((_p(ValidationOptions), _size_t), None),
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
    return find_module("TOLVUXU_MEASURE_LIBRARY", MEASURE_LIBRARY_NAME, "the measurement library",
                       f"It is built beside {core._name}; set TOLVUXU_MEASURE_LIBRARY to its path, or install it.")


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


class NonFiniteMeasurementError(MeasurementError, NonFiniteError):
    """A measurement's refusal of samples that hold a NaN or an infinity: a `MeasurementError`
    (``TOLVM_ERROR_BAD_INPUT``) that is also a `NonFiniteError`, whose ``index`` is the sample's (or
    point's) that the message names, as the core's routines raise it."""

    def __init__(self, code: int, name: str, message: str, status: int = 0, index: int = -1) -> None:
        MeasurementError.__init__(self, code, name, message, status)
        self.index = index

    def __reduce__(self) -> tuple[Any, ...]:
        return (type(self), (self.code, self.name, self.message, int(self.status), self.index))


def last_error() -> MeasurementError:
    """The error of the last failed call on this thread, as the library words it."""
    lib = measure_library
    code = lib.tolvm_last_error_code()
    status = lib.tolvm_last_error_status()
    name, message = _decoded(lib.tolvm_error_name(code)), _decoded(lib.tolvm_last_error_message())
    sample = lib.tolvm_last_error_sample()
    if sample >= 0:
        return NonFiniteMeasurementError(code, name, message, status, int(sample))
    return MeasurementError(code, name, message, status)


def check(code: int) -> None:
    """Raises the thread's last error when a call returned anything but TOLVM_OK."""
    if code != 0:
        raise last_error()


def text(value: bytes | None) -> str:
    """A text of the library's (UTF-8) as a str; null as ""."""
    return _decoded(value)

