"""The library's status codes and the exception that carries a failed call's code."""

from __future__ import annotations

import ctypes
import enum
from typing import Any


class Status(enum.IntEnum):
    """Every negative code the library stores in a status word, named as in tolvuxu.h."""

    kStatusBadVersionRange = -50000
    kStatusNullArgument = -50004
    kStatusInvalidCount = -50008
    kStatusFlatSignal = -50150
    kStatusLibraryTooOld = -50252
    kStatusLibraryTooNew = -50253
    kStatusOutOfMemory = -50352

    @classmethod
    def of(cls, code: int) -> Status:
        """The member of a stored code. A code this package does not know (a newer library's) is a
        member too, named ``kStatusUnknown``, whose value is the code: a caller reads ``.name`` and
        ``.value`` of every status alike, and it still compares equal to its int."""
        try:
            return cls(code)
        except ValueError:
            member = int.__new__(cls, int(code))
            member._name_ = "kStatusUnknown"
            member._value_ = int(code)
            return member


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

    Attributes
    ----------
    code : Status
        The stored status; a code the package does not know is ``Status.kStatusUnknown`` with the
        code as its value.
    function : str
        The entry point that stored it, e.g. ``"nTOLVUX100_findStateHisto"``.

    Notes
    -----
    The error pickles with its code and function, so that a refused block in a process pool or on a
    Dask worker reaches the caller as this error, not as a broken pool.

    Examples
    --------
    >>> import pickle, tolvuxu
    >>> error = tolvuxu.TolvuxuError(-50150, "nTOLVUX100_findStateHisto")
    >>> error.code
    <Status.kStatusFlatSignal: -50150>
    >>> pickle.loads(pickle.dumps(error)).function
    'nTOLVUX100_findStateHisto'
    """

    code: Status
    function: str

    def __init__(self, code: int, function: str) -> None:
        known = Status.of(code)
        meaning = _MEANINGS.get(known)
        reason = f"{known.name}: {meaning}" if meaning is not None else "a code this package does not know"
        super().__init__(f"{function} failed with status {int(known)} ({reason})")
        self.code = known
        self.function = function

    def __reduce__(self) -> tuple[Any, ...]:
        # Rebuilt from the two arguments, not from the message that BaseException would pass.
        return (type(self), (int(self.code), self.function))


def new_status() -> ctypes.c_int32:
    """A status word set to 0, for one status-chained call."""
    return ctypes.c_int32(0)


def check(status: ctypes.c_int32, function: str) -> None:
    """Raises TolvuxuError when the call stored a negative status; zero and positive mean success."""
    if status.value < 0:
        raise TolvuxuError(status.value, function)


class MeasurementError(RuntimeError):
    """A call of the measurement library failed.

    Attributes
    ----------
    code : int
        The measurement library's error code (1 to 5).
    name : str
        Its name, e.g. ``"TOLVM_ERROR_BAD_INPUT"`` or ``"TOLVM_ERROR_REFUSED"``.
    message : str
        The library's one-line message, which is also the error's text: for input that cannot be
        read it names the file and line (``"capture.csv:4: \\"1e\\" is not a number"``).
    status : Status or int
        For ``TOLVM_ERROR_REFUSED``, the core's status (a `Status` member when the package knows it);
        0 otherwise.

    Notes
    -----
    The error pickles with all four, as `TolvuxuError` does.

    Examples
    --------
    >>> import pickle, tolvuxu
    >>> error = tolvuxu.MeasurementError(3, "TOLVM_ERROR_REFUSED", "nTOLVUX100_realFFT refused 6 samples", -50008)
    >>> pickle.loads(pickle.dumps(error)).status
    <Status.kStatusInvalidCount: -50008>
    >>> str(error)
    'nTOLVUX100_realFFT refused 6 samples'
    """

    code: int
    name: str
    message: str
    status: Status | int

    def __init__(self, code: int, name: str, message: str, status: int = 0) -> None:
        super().__init__(message)
        self.code = int(code)
        self.name = name
        self.message = message
        try:
            self.status = Status(status)
        except ValueError:
            self.status = int(status)

    def __reduce__(self) -> tuple[Any, ...]:
        return (type(self), (self.code, self.name, self.message, int(self.status)))
