"""tolvuxu for Python: the library's bit-exact numeric routines on numpy arrays.

Every function converts its array arguments once to C-contiguous float64 (the integer mean: int32),
calls the library's status-chained entry point and returns what it computed, unchanged. A status the
library stores raises TolvuxuError with the code; arguments that no entry point could take raise
TypeError or ValueError first. In-place routines (cosine_window, hanning, real_fft, power_spectrum)
return a new array unless `out=` names one to fill.
"""

from ._library import LIBRARY_NAME, LibraryNotFoundError, library
from ._status import Status, TolvuxuError
from .fit import LineFit, linear_fit, polyfit
from .spectrum import power_spectrum, real_fft
from .statistics import StateLevels, duty_cycle, mean, state_levels, std
from .version import Version, check_version, oldest_compatible_version, version
from .window import ACDC, cosine_window, estimate_acdc, estimate_dc, hanning

__all__ = [
    "ACDC",
    "LIBRARY_NAME",
    "LibraryNotFoundError",
    "LineFit",
    "StateLevels",
    "Status",
    "TolvuxuError",
    "Version",
    "check_version",
    "cosine_window",
    "duty_cycle",
    "estimate_acdc",
    "estimate_dc",
    "hanning",
    "library",
    "linear_fit",
    "mean",
    "oldest_compatible_version",
    "polyfit",
    "power_spectrum",
    "real_fft",
    "state_levels",
    "std",
    "version",
]
