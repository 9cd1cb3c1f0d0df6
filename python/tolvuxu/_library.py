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
    on x86-64 and AArch64, and ctypes calls the version functions correctly by their mangled names;
    the library's own build asserts that the class stays that way. The Windows module follows MSVC
    instead (see _VERSION_CALLS).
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

_version = ctypes.POINTER(VersionCode)

# The C++ version functions, by ABI: their names in the module, arguments and result, then
# tSSVersion::toString(char*) const of the platform library (`this`, then the 16-byte text buffer).
# On 64-bit Windows the module exports them under MSVC's decorated names and in its x64 convention,
# which returns a class with a constructor of its own through the caller's storage: its address comes
# first and is handed back. ctypes cannot return a structure that way, so the two queries are bound
# with that storage as their first argument.
_VERSION_CALLS = {
    "itanium": {
        "getCurrentVersion": ("_ZN10nTOLVUX10017getCurrentVersionERi", (_int32,), VersionCode),
        "getOldestCompatibleVersion": ("_ZN10nTOLVUX10026getOldestCompatibleVersionERi", (_int32,), VersionCode),
        "compareVersion": (
            "_ZN10nTOLVUX10014compareVersionERK10tSSVersionS2_RiPKc",
            (_version, _version, _int32, ctypes.c_char_p),
            None,
        ),
        "versionText": ("_ZNK10tSSVersion8toStringEPc", (_version, ctypes.c_char_p), None),
    },
    "msvc": {
        "getCurrentVersion": ("?getCurrentVersion@nTOLVUX100@@YA?AVtSSVersion@@AEAH@Z", (_version, _int32), _version),
        "getOldestCompatibleVersion": (
            "?getOldestCompatibleVersion@nTOLVUX100@@YA?AVtSSVersion@@AEAH@Z",
            (_version, _int32),
            _version,
        ),
        "compareVersion": (
            "?compareVersion@nTOLVUX100@@YAXAEBVtSSVersion@@0AEAHPEBD@Z",
            (_version, _version, _int32, ctypes.c_char_p),
            None,
        ),
        "versionText": ("?toString@tSSVersion@@QEBAXPEAD@Z", (_version, ctypes.c_char_p), None),
    },
}
VERSION_ABI = "msvc" if sys.platform == "win32" else "itanium"


def _bind(module, name, arguments, result):
    function = getattr(module, name)
    function.argtypes = arguments
    function.restype = result
    return function


def _version_query(function, abi):
    """A query that takes the status word and returns the VersionCode, whichever the ABI."""
    if abi == "itanium":
        return function

    def query(status):
        version = VersionCode()
        function(ctypes.byref(version), status)
        return version

    return query


def bind_version_calls(module, platform, abi):
    """The version functions of `module` and the version text of `platform`, called as `abi` has them:
    getCurrentVersion(status) and getOldestCompatibleVersion(status) return a VersionCode,
    compareVersion(newest, oldest, status, component) and versionText(version, text) nothing."""
    calls = _VERSION_CALLS[abi]
    bound = {name: _bind(platform if name == "versionText" else module, *calls[name]) for name in calls}
    for name in ("getCurrentVersion", "getOldestCompatibleVersion"):
        bound[name] = _version_query(bound[name], abi)
    return bound


class _Library:
    def __init__(self):
        self.module = _load_module()
        for name, arguments in _ENTRY_POINTS.items():
            setattr(self, name, _bind(self.module, name, arguments, None))
        # Already loaded as the module's dependency, so the loader returns that one.
        self.platform = _open(PLATFORM_LIBRARY_NAME)
        for name, function in bind_version_calls(self.module, self.platform, VERSION_ABI).items():
            setattr(self, name, function)


library = _Library()
