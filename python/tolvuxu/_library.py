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


def find_module(variable: str, name: str, what: str, remedy: str) -> ctypes.CDLL:
    """The module that the environment variable `variable` names, else `name` in this package's folder,
    else `name` on the system's library path; only the first place that names one is tried. `what`
    and `remedy` word the error when none has it."""
    named = os.environ.get(variable)
    if named:
        try:
            return _open(named)
        except OSError as error:
            raise LibraryNotFoundError(f"tolvuxu: {variable} names {named!r}, which cannot be loaded: {error}") from None
    beside = PACKAGE_DIR / name
    if beside.exists():
        try:
            return _open(beside)
        except OSError as error:
            raise LibraryNotFoundError(f"tolvuxu: {beside} cannot be loaded: {error}") from None
    try:
        # winmode=0: the classic search order, which includes PATH, where a Windows installation's bin/ is.
        return _open(name, **({"winmode": 0} if sys.platform == "win32" else {}))
    except OSError as error:
        raise LibraryNotFoundError(
            f"tolvuxu: {what} {name} was not found. {variable} is not set, {PACKAGE_DIR} holds "
            f"no {name}, and the system's library path has none ({error}). {remedy}"
        ) from None


def _load_module() -> ctypes.CDLL:
    return find_module("TOLVUXU_LIBRARY", LIBRARY_NAME, "the library",
                       "Build the library and set TOLVUXU_LIBRARY to its path, or install it.")


class VersionCode(ctypes.Structure):
    """The platform's tSSVersion: a class holding one 32-bit code and nothing else.

    It is trivially copyable (no copy or move constructor and no destructor of its own), so the
    Itanium C++ ABI passes and returns it as the C struct of the same layout: returned in a register
    on x86-64 and AArch64, and ctypes calls the version functions correctly by their mangled names;
    the library's own build asserts that the class stays that way. The Windows module follows MSVC
    instead (see _VERSION_CALLS).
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

_version = ctypes.POINTER(VersionCode)

# The C++ version functions, by ABI: their names in the module, arguments and result, then
# tSSVersion::toString(char*) const of the platform library (`this`, then the 16-byte text buffer).
# On 64-bit Windows the module exports them under MSVC's decorated names and in its x64 convention,
# which returns a class with a constructor of its own through the caller's storage: its address comes
# first and is handed back. ctypes cannot return a structure that way, so the two queries are bound
# with that storage as their first argument.
_VERSION_CALLS: dict[str, dict[str, tuple[str, Any, Any]]] = {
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


def _version_query(function: Any, abi: str) -> Any:
    """A query that takes the status word and returns the VersionCode, whichever the ABI."""
    if abi == "itanium":
        return function

    def query(status: Any) -> VersionCode:
        version = VersionCode()
        function(ctypes.byref(version), status)
        return version

    return query


def bind_version_calls(module: ctypes.CDLL, platform: ctypes.CDLL, abi: str) -> dict[str, Any]:
    """The version functions of `module` and the version text of `platform`, called as `abi` has them:
    getCurrentVersion(status) and getOldestCompatibleVersion(status) return a VersionCode,
    compareVersion(newest, oldest, status, component) and versionText(version, text) nothing."""
    calls = _VERSION_CALLS[abi]
    bound = {name: _bind(platform if name == "versionText" else module, *calls[name]) for name in calls}
    for name in ("getCurrentVersion", "getOldestCompatibleVersion"):
        bound[name] = _version_query(bound[name], abi)
    return bound


class _Library:
    def __init__(self) -> None:
        self.module = _load_module()
        for name in _ENTRY_POINTS:
            setattr(self, name, _bind(self.module, name, None, None))
        # Already loaded as the module's dependency, so the loader returns that one.
        try:
            self.platform = _open(PLATFORM_LIBRARY_NAME)
        except OSError as error:
            raise LibraryNotFoundError(
                f"tolvuxu: {self.module._name} is loaded, but not the platform library {PLATFORM_LIBRARY_NAME} "
                f"that it depends on ({error})"
            ) from None
        for name, function in bind_version_calls(self.module, self.platform, VERSION_ABI).items():
            setattr(self, name, function)

    # Every entry point is an attribute set above; this tells a type checker so.
    if TYPE_CHECKING:

        def __getattr__(self, name: str) -> Any: ...


library = _Library()
