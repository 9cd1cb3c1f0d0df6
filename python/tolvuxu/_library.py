"""Finding and loading the tolvuxu module, and the C signature of every entry point the package calls.

The module is looked for in this order, and the first place that names one is the only one tried:

1. the file that the environment variable ``TOLVUXU_LIBRARY`` names;
2. the module under its run-time name in this package's own folder (``libtolvuxu.so.18`` on Linux,
   ``tolvuxu.dll`` on Windows), as a self-contained copy of the package carries it;
3. the system's library search path, under the same name (an installed library, whose SONAME
   carries the major version of the interface this package was written for).

The module loads the platform support library ``vexaru`` beside it; the package reaches that library
through the same process-wide handle (the loader hands out the module already loaded under its name)
for the text of a version.
"""

import ctypes
import os
import sys
from pathlib import Path

import numpy as np

if sys.platform == "win32":
    LIBRARY_NAME = "tolvuxu.dll"
    PLATFORM_LIBRARY_NAME = "vexaru.dll"
else:
    LIBRARY_NAME = "libtolvuxu.so.18"
    PLATFORM_LIBRARY_NAME = "libvexaru.so.1"

PACKAGE_DIR = Path(__file__).resolve().parent


class LibraryNotFoundError(OSError):
    """The tolvuxu module could not be found or loaded."""


def _open(path, **options):
    return ctypes.CDLL(str(path), **options)


def _load_module():
    named = os.environ.get("TOLVUXU_LIBRARY")
    if named:
        try:
            return _open(named)
        except OSError as error:
            raise LibraryNotFoundError(f"tolvuxu: TOLVUXU_LIBRARY names {named!r}, which cannot be loaded: {error}") from None
    beside = PACKAGE_DIR / LIBRARY_NAME
    if beside.exists():
        try:
            return _open(beside)
        except OSError as error:
            raise LibraryNotFoundError(f"tolvuxu: {beside} cannot be loaded: {error}") from None
    try:
        # winmode=0: the classic search order, which includes PATH, where a Windows installation's bin/ is.
        return _open(LIBRARY_NAME, **({"winmode": 0} if sys.platform == "win32" else {}))
    except OSError as error:
        raise LibraryNotFoundError(
            f"tolvuxu: the library {LIBRARY_NAME} was not found. TOLVUXU_LIBRARY is not set, {PACKAGE_DIR} holds "
            f"no {LIBRARY_NAME}, and the system's library path has none ({error}). Build the library and set "
            f"TOLVUXU_LIBRARY to its path, or install it."
        ) from None


def _array(dtype, writeable=False):
    flags = ("C_CONTIGUOUS", "WRITEABLE") if writeable else ("C_CONTIGUOUS",)
    return np.ctypeslib.ndpointer(dtype=dtype, ndim=1, flags=flags)


class VersionCode(ctypes.Structure):
    """The platform's tSSVersion: a class holding one 32-bit code and nothing else.

    It is trivially copyable (no copy or move constructor and no destructor of its own), so the
    Itanium C++ ABI passes and returns it as the C struct of the same layout: returned in a register
    on x86-64 and AArch64, and by mingw-w64's compilers on 64-bit Windows too. ctypes then calls the
    version functions correctly by their mangled names (the same names on Linux and in mingw-w64's
    DLL); the library's own build asserts that the class stays that way.
    """

    _fields_ = [("code", ctypes.c_uint32)]


_double = ctypes.POINTER(ctypes.c_double)
_int32 = ctypes.POINTER(ctypes.c_int32)
_doubles = _array(np.float64)
_writeable_doubles = _array(np.float64, writeable=True)
_int32s = _array(np.int32)
_writeable_int32s = _array(np.int32, writeable=True)
_u32 = ctypes.c_uint32
_i32 = ctypes.c_int32

# Entry point: its arguments, each ending with the status word. Only the status-chained flavour is
# called, so that every failure reaches the caller.
_ENTRY_POINTS = {
    "nTOLVUX100_doubleMean": (_doubles, _u32, _double, _int32),
    "nTOLVUX100_int32Mean": (_int32s, _u32, _double, _int32),
    "nTOLVUX100_populationStandardDeviation": (_doubles, _u32, _double, _int32),
    "nTOLVUX100_doubleDutyCycleWithThreshold": (_doubles, ctypes.c_double, _u32, _double, _int32),
    "nTOLVUX100_findStateHisto": (_doubles, _i32, _i32, _writeable_int32s, _double, _double, _double, _int32),
    "nTOLVUX100_genCosWin": (_writeable_doubles, _i32, _doubles, _i32, _int32),
    "nTOLVUX100_hanning": (_writeable_doubles, _i32, _int32),
    "nTOLVUX100_estimateDC": (_doubles, _u32, _double, _int32),
    "nTOLVUX100_estimateACDC": (_doubles, _u32, _double, _double, _int32),
    "nTOLVUX100_realFFT": (_writeable_doubles, _i32, _i32, _int32),
    "nTOLVUX100_computeSpectrum": (_writeable_doubles, _i32, _int32),
    "nTOLVUX100_linearFitCoefFor": (_doubles, _doubles, _u32, _double, _double, _int32),
    "nTOLVUX100_polyfit": (_doubles, _doubles, _i32, _writeable_doubles, _i32, _int32),
}

# The C++ version functions under their Itanium mangled names: (name, arguments, result).
_VERSION_FUNCTIONS = {
    "getCurrentVersion": ("_ZN10nTOLVUX10017getCurrentVersionERi", (_int32,), VersionCode),
    "getOldestCompatibleVersion": ("_ZN10nTOLVUX10026getOldestCompatibleVersionERi", (_int32,), VersionCode),
    "compareVersion": (
        "_ZN10nTOLVUX10014compareVersionERK10tSSVersionS2_RiPKc",
        (ctypes.POINTER(VersionCode), ctypes.POINTER(VersionCode), _int32, ctypes.c_char_p),
        None,
    ),
}
# tSSVersion::toString(char*) const, of the platform library: `this`, then the 16-byte text buffer.
_VERSION_TEXT = ("_ZNK10tSSVersion8toStringEPc", (ctypes.POINTER(VersionCode), ctypes.c_char_p), None)


def _bind(module, name, arguments, result):
    function = getattr(module, name)
    function.argtypes = arguments
    function.restype = result
    return function


class _Library:
    def __init__(self):
        self.module = _load_module()
        for name, arguments in _ENTRY_POINTS.items():
            setattr(self, name, _bind(self.module, name, arguments, None))
        for name, (symbol, arguments, result) in _VERSION_FUNCTIONS.items():
            setattr(self, name, _bind(self.module, symbol, arguments, result))
        # Already loaded as the module's dependency, so the loader returns that one.
        self.platform = _open(PLATFORM_LIBRARY_NAME)
        self.versionText = _bind(self.platform, *_VERSION_TEXT)


library = _Library()
