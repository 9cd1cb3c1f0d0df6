"""tolvuxu for Python: the library's bit-exact numeric routines on numpy arrays.

Every routine takes ``axis=-1`` and works over N-D arrays, one block per 1-D slice along that axis
as numpy does: reductions drop the axis, the in-place routines (`cosine_window`, `hanning`,
`real_fft`, `power_spectrum`) keep the shape, and `state_levels` and the fits return arrays of
results. Each slice's result is bit for bit that of the 1-D call, which is bit for bit that of a C
caller: the package adds no arithmetic of its own.

Arrays are converted once to C-contiguous, aligned float64 (the integer mean: int32) and handed to
the library's status-chained entry points. A status the library stores raises `TolvuxuError` with
its code; arguments that no entry point could take raise TypeError or ValueError before any call.

A 1-D block that needs no conversion is handed over by the compiled calls of `tolvuxu._fast` where
they are built, everything else through ctypes, with the same bits and refusals. Both release the
GIL during every call and the library takes no lock, so calls from several threads run in parallel; ``workers=`` spreads the slices of one batch over threads, as in
``scipy.fft``. Errors pickle, so process pools and Dask workers report a refused block as the
`TolvuxuError` it is.

The measurements (`read_capture`, `summarize`, `find_peaks`, `find_tones`, `sine_test`, `sine_fit`,
`pulse_measurements`, `fit_residuals`, `validate`) call the measurement library,
``libtolvuxu_measure.so.1``, loaded on the first of them
and bound to the core that the package loaded; they give the figures that the tolvux tool prints for
the same input, and raise `MeasurementError` with the library's message where it fails.

At import the loaded library is checked with its own ``compareVersion`` against the versions the
package serves; another library, or one of another major version, raises `LibraryNotFoundError`.
"""

from ._library import LIBRARY_NAME, IncompatibleLibraryError, LibraryNotFoundError, library
from ._non_finite import NonFiniteError
from ._status import MeasurementError, Status, TolvuxuError
from ._version import __version__
from ._measure_library import MEASURE_LIBRARY_NAME, measure_library
from .capture import Capture, parse_number, read_capture, reads_wav
from .fit import LineFit, linear_fit, polyfit
from .residuals import FitResiduals, fit_residuals
from .sine_fit import SineFit, sine_fit
from .spectral import Harmonics, Peaks, SineTest, Spectrum, Tones, ToneTable, find_peaks, find_tones, sine_test
from .pulse import Pulses, pulse_measurements
from .spectrum import power_spectrum, real_fft
from .statistics import StateLevels, duty_cycle, mean, state_levels, std
from .summary import Summary, summarize
from .validation import Check, RecordEntry, ValidationRecord, validate
from .version import Version, check_version, oldest_compatible_version, require_served, version
from .window import ACDC, cosine_window, estimate_acdc, estimate_dc, hanning

require_served()

__all__ = [
    "ACDC",
    "Capture",
    "Check",
    "FitResiduals",
    "Harmonics",
    "IncompatibleLibraryError",
    "LIBRARY_NAME",
    "LibraryNotFoundError",
    "LineFit",
    "MEASURE_LIBRARY_NAME",
    "MeasurementError",
    "NonFiniteError",
    "Peaks",
    "Pulses",
    "RecordEntry",
    "SineFit",
    "SineTest",
    "Spectrum",
    "StateLevels",
    "Status",
    "Summary",
    "TolvuxuError",
    "ToneTable",
    "Tones",
    "ValidationRecord",
    "Version",
    "__version__",
    "check_version",
    "cosine_window",
    "duty_cycle",
    "estimate_acdc",
    "estimate_dc",
    "find_peaks",
    "find_tones",
    "fit_residuals",
    "hanning",
    "library",
    "linear_fit",
    "mean",
    "measure_library",
    "oldest_compatible_version",
    "polyfit",
    "power_spectrum",
    "pulse_measurements",
    "read_capture",
    "parse_number",
    "reads_wav",
    "real_fft",
    "sine_fit",
    "sine_test",
    "state_levels",
    "std",
    "summarize",
    "validate",
    "version",
]
