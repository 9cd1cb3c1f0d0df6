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

from __future__ import annotations

import ctypes
import os
import sys
from pathlib import Path
from typing import TYPE_CHECKING, Any

if sys.platform == "win32":
    LIBRARY_NAME = "tolvuxu.dll"
    PLATFORM_LIBRARY_NAME = "vexaru.dll"
else:
    LIBRARY_NAME = "libtolvuxu.so.18"
    PLATFORM_LIBRARY_NAME = "libvexaru.so.1"

PACKAGE_DIR = Path(__file__).resolve().parent


class LibraryNotFoundError(OSError):
    """The tolvuxu module could not be found or loaded, or what loaded is not a tolvuxu this package serves."""


class IncompatibleLibraryError(LibraryNotFoundError):
    """The loaded library is not one of the versions this package serves (checked at import)."""


def _open(path: str | Path, **options: Any) -> ctypes.CDLL:
    return ctypes.CDLL(str(path), **options)


def _load_module() -> ctypes.CDLL:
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


class VersionCode(ctypes.Structure):
    """The platform's tSSVersion: a class holding one 32-bit code and nothing else.

    It is trivially copyable (no copy or move constructor and no destructor of its own), so the
    Itanium C++ ABI passes and returns it as the C struct of the same layout: returned in a register
    on x86-64 and AArch64, and by mingw-w64's compilers on 64-bit Windows too. ctypes then calls the
    version functions correctly by their mangled names (the same names on Linux and in mingw-w64's
    DLL); the library's own build asserts that the class stays that way.
    """

    _fields_ = [("code", ctypes.c_uint32)]


_int32 = ctypes.POINTER(ctypes.c_int32)

# The status-chained entry points, the only flavour called, so that every failure reaches the
# caller. They are called without argtypes: ctypes' conversion of each argument through argtypes
# costs more than most of these calls do, so each call site passes exactly the C types of tolvuxu.h
# (c_void_p for arrays, int for 32-bit counts that fit a C int, c_uint32 and c_double otherwise).
_ENTRY_POINTS = (
    "nTOLVUX100_doubleMean",
    "nTOLVUX100_int32Mean",
    "nTOLVUX100_populationStandardDeviation",
    "nTOLVUX100_doubleDutyCycleWithThreshold",
    "nTOLVUX100_findStateHisto",
    "nTOLVUX100_genCosWin",
    "nTOLVUX100_hanning",
    "nTOLVUX100_estimateDC",
    "nTOLVUX100_estimateACDC",
    "nTOLVUX100_realFFT",
    "nTOLVUX100_computeSpectrum",
    "nTOLVUX100_linearFitCoefFor",
    "nTOLVUX100_polyfit",
)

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


def _bind(module: ctypes.CDLL, name: str, arguments: Any, result: Any) -> Any:
    try:
        function = getattr(module, name)
    except AttributeError:
        raise LibraryNotFoundError(
            f"tolvuxu: {module._name} has no {name}: it is not the tolvuxu library this package was written for"
        ) from None
    if arguments is not None:
        function.argtypes = arguments
    function.restype = result
    return function


class _Library:
    def __init__(self) -> None:
        self.module = _load_module()
        for name in _ENTRY_POINTS:
            setattr(self, name, _bind(self.module, name, None, None))
        for name, (symbol, arguments, result) in _VERSION_FUNCTIONS.items():
            setattr(self, name, _bind(self.module, symbol, arguments, result))
        # Already loaded as the module's dependency, so the loader returns that one.
        try:
            self.platform = _open(PLATFORM_LIBRARY_NAME)
        except OSError as error:
            raise LibraryNotFoundError(
                f"tolvuxu: {self.module._name} is loaded, but not the platform library {PLATFORM_LIBRARY_NAME} "
                f"that it depends on ({error})"
            ) from None
        self.versionText = _bind(self.platform, *_VERSION_TEXT)

    # Every entry point is an attribute set above; this tells a type checker so.
    if TYPE_CHECKING:

        def __getattr__(self, name: str) -> Any: ...


library = _Library()
