"""The library's status codes and the exception that carries a failed call's code."""

import ctypes
import enum

from ._library import library


class Status(enum.IntEnum):
    """Every negative code the library stores in a status word, named as in tolvuxu.h."""

    kStatusBadVersionRange = -50000
    kStatusNullArgument = -50004
    kStatusInvalidCount = -50008
    kStatusFlatSignal = -50150
    kStatusLibraryTooOld = -50252
    kStatusLibraryTooNew = -50253
    kStatusOutOfMemory = -50352


# The header's words (tolvuxuStatusMeaning), to which test_status.py holds them.
_MEANINGS = {
    Status.kStatusBadVersionRange: "the desired version range is inverted (newest below oldest)",
    Status.kStatusNullArgument: "a required pointer argument is null",
    Status.kStatusInvalidCount: "a count argument is out of its range",
    Status.kStatusFlatSignal: "the samples have no spread: the maximum is not above the minimum",
    Status.kStatusLibraryTooOld: "the caller's oldest acceptable version is newer than this library",
    Status.kStatusLibraryTooNew: "the caller's newest acceptable version predates this library's oldest compatible one",
    Status.kStatusOutOfMemory: "scratch storage could not be allocated",
}


class TolvuxuError(RuntimeError):
    """A library call stored a negative status.

    ``code`` is the status (an int; a ``Status`` member when the code is one of the library's),
    ``function`` the entry point that stored it.
    """

    def __init__(self, code, function):
        try:
            code = Status(code)
            reason = f"{code.name}: {_MEANINGS[code]}"
        except ValueError:
            reason = "a code this package does not know"
        super().__init__(f"{function} failed with status {int(code)} ({reason})")
        self.code = code
        self.function = function


def new_status():
    """A status word set to 0, for one status-chained call."""
    return ctypes.c_int32(0)


def check(status, function):
    """Raises TolvuxuError when the call stored a negative status; zero and positive mean success."""
    if status.value < 0:
        raise TolvuxuError(status.value, function)


def call(function, *arguments):
    """Calls the status-chained entry point `function` with the arguments and a fresh status word last."""
    status = new_status()
    getattr(library, function)(*arguments, ctypes.byref(status))
    check(status, function)
