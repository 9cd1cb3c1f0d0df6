"""The installed library's version and the check of a caller's acceptable range against it."""

import ctypes
import numbers
from typing import NamedTuple

from ._library import VersionCode, library
from ._status import check, new_status

# tSSVersion::toString writes at most this many bytes, its NUL included.
_TEXT_SIZE = 16


class Version(NamedTuple):
    code: int  # 32 bits, ordered as an unsigned integer
    text: str  # as the platform library writes it, e.g. "18.6.0f0"

    def __str__(self):
        return self.text


def _version(code):
    text = ctypes.create_string_buffer(_TEXT_SIZE)
    library.versionText(ctypes.byref(code), text)
    return Version(code.code, text.value.decode("ascii"))


def version():
    """The version of the loaded library."""
    return _version(library.getCurrentVersion(ctypes.byref(new_status())))


def oldest_compatible_version():
    """The oldest version whose callers the loaded library still serves."""
    return _version(library.getOldestCompatibleVersion(ctypes.byref(new_status())))


def _code(value, name):
    if isinstance(value, Version):
        value = value.code
    if not isinstance(value, numbers.Integral) or isinstance(value, bool):
        raise TypeError(f"{name} must be a Version or a 32-bit version code, not {type(value).__name__}")
    if not 0 <= value <= 0xFFFFFFFF:
        raise ValueError(f"{name} is {value}; a version code is an unsigned 32-bit integer")
    return VersionCode(int(value))


def check_version(oldest, newest, component=None):
    """Checks that the loaded library lies within the caller's acceptable range [oldest, newest].

    `oldest` and `newest` are Versions or codes. Passes silently; on failure the library prints one
    diagnostic line naming `component` to standard error and TolvuxuError carries the code
    (kStatusBadVersionRange, kStatusLibraryTooNew or kStatusLibraryTooOld).
    """
    oldest, newest = _code(oldest, "oldest"), _code(newest, "newest")
    if component is not None:
        if not isinstance(component, str):
            raise TypeError(f"component must be a str, not {type(component).__name__}")
        if "\0" in component:
            raise ValueError("component must not contain a NUL character")
        component = component.encode("utf-8")
    status = new_status()
    # The library takes the newest acceptable version first.
    library.compareVersion(ctypes.byref(newest), ctypes.byref(oldest), ctypes.byref(status), component)
    check(status, "nTOLVUX100::compareVersion")
