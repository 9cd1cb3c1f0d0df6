"""The installed library's version and the check of a caller's acceptable range against it."""

from __future__ import annotations

import ctypes
import numbers
from typing import Any, NamedTuple

from ._library import IncompatibleLibraryError, VersionCode, library
from ._status import TolvuxuError, check, new_status
from ._version import NEWEST_SERVED, OLDEST_SERVED

# tSSVersion::toString writes at most this many bytes, its NUL included.
_TEXT_SIZE = 16


class Version(NamedTuple):
    """A library version: its 32-bit code (ordered as an unsigned integer) and its text."""

    code: int  # 32 bits, ordered as an unsigned integer
    text: str  # as the platform library writes it, e.g. "18.6.0f0"

    def __str__(self) -> str:
        return self.text


def _version(code: VersionCode) -> Version:
    text = ctypes.create_string_buffer(_TEXT_SIZE)
    library.versionText(ctypes.byref(code), text)
    return Version(code.code, text.value.decode("ascii"))


def version() -> Version:
    """The version of the loaded library.

    Returns
    -------
    Version
        Its code and text.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.version()
    Version(code=308330496, text='18.6.0f0')
    >>> print(tolvuxu.version())
    18.6.0f0
    """
    return _version(library.getCurrentVersion(ctypes.byref(new_status())))


def oldest_compatible_version() -> Version:
    """The oldest version whose callers the loaded library still serves.

    Returns
    -------
    Version
        Its code and text.

    Examples
    --------
    >>> import tolvuxu
    >>> print(tolvuxu.oldest_compatible_version())
    1.0.0a0
    """
    return _version(library.getOldestCompatibleVersion(ctypes.byref(new_status())))


def _code(value: Any, name: str) -> VersionCode:
    if isinstance(value, Version):
        value = value.code
    if not isinstance(value, numbers.Integral) or isinstance(value, bool):
        raise TypeError(f"{name} must be a Version or a 32-bit version code, not {type(value).__name__}")
    code = int(value)
    if not 0 <= code <= 0xFFFFFFFF:
        raise ValueError(f"{name} is {code}; a version code is an unsigned 32-bit integer")
    return VersionCode(code)


def check_version(oldest: Version | int, newest: Version | int, component: str | None = None) -> None:
    """Checks that the loaded library lies within the caller's acceptable range [oldest, newest].

    Parameters
    ----------
    oldest, newest : Version or int
        The range, inclusive, as Versions or 32-bit codes.
    component : str, optional
        The caller's name, for the diagnostic line.

    Raises
    ------
    TolvuxuError
        ``kStatusBadVersionRange`` for an inverted range, ``kStatusLibraryTooNew`` or
        ``kStatusLibraryTooOld`` when the library is outside it; the library has then printed one
        diagnostic line naming `component` on standard error.
    TypeError, ValueError
        For versions that are not Versions or 32-bit codes, or a component that is not a str
        without NUL characters.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.check_version(0x12000000, 0x12FFFFFF, "calibration step")  # passes silently
    """
    oldest_code, newest_code = _code(oldest, "oldest"), _code(newest, "newest")
    name = None
    if component is not None:
        if not isinstance(component, str):
            raise TypeError(f"component must be a str, not {type(component).__name__}")
        if "\0" in component:
            raise ValueError("component must not contain a NUL character")
        name = component.encode("utf-8")
    status = new_status()
    # The library takes the newest acceptable version first.
    library.compareVersion(ctypes.byref(newest_code), ctypes.byref(oldest_code), ctypes.byref(status), name)
    check(status, "nTOLVUX100::compareVersion")


def require_served(oldest: int = OLDEST_SERVED, newest: int = NEWEST_SERVED) -> None:
    """Refuses a loaded library outside the range the package serves, as the package's import does.

    The library's own check comes first (it prints its diagnostic line when it fails); a library
    that passes it while its own version lies outside the range is refused too.
    """
    name = library.module._name
    try:
        check_version(oldest, newest, "the Python package tolvuxu")
    except TolvuxuError as error:
        raise IncompatibleLibraryError(
            f"tolvuxu: {name} is refused by its own version check ({error}); this package serves "
            f"the library versions {_version(VersionCode(oldest))} to {_version(VersionCode(newest))}"
        ) from None
    current = library.getCurrentVersion(ctypes.byref(new_status())).code
    if not oldest <= current <= newest:
        raise IncompatibleLibraryError(
            f"tolvuxu: {name} is version {_version(VersionCode(current))}; this package serves the library "
            f"versions {_version(VersionCode(oldest))} to {_version(VersionCode(newest))}"
        )
