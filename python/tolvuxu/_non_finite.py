"""What the package's routines do with samples that hold a NaN or an infinity, ``nan_policy`` as
scipy.stats names it: ``"raise"`` (the default) refuses them with a `NonFiniteError` that names the
first such sample, ``"propagate"`` hands them to the library, whose results for them are its IEEE
ones, and ``"omit"`` drops them first where no result depends on the samples' positions.

The compiled calls scan the samples in C (`_fast.c`, their ``check`` argument) and leave samples
that hold one to the paths here, which find the first and name it in the caller's coordinates.
"""

from __future__ import annotations

from typing import Any, NoReturn

import numpy as np
import numpy.typing as npt

RAISE, PROPAGATE, OMIT = 0, 1, 2
_POLICIES = {"raise": RAISE, "propagate": PROPAGATE, "omit": OMIT}


class NonFiniteError(ValueError):
    """Samples that hold a NaN or an infinity, refused under ``nan_policy="raise"``.

    Attributes
    ----------
    index : int or tuple of int
        The position of the first such sample in the array given: an int for one dimension (or a
        block flattened with ``axis=None``), a tuple of indices otherwise.

    Examples
    --------
    >>> import math, tolvuxu
    >>> try:
    ...     tolvuxu.mean([1.0, math.nan, 2.0])
    ... except tolvuxu.NonFiniteError as error:
    ...     print(error.index, error)
    1 sample 1 is nan, not a finite number (nan_policy propagate lets it through, omit drops such samples)
    """

    def __init__(self, message: str, index: Any) -> None:
        super().__init__(message)
        self.index = index

    def __reduce__(self) -> Any:
        return (type(self), (self.args[0], self.index))


def policy_code(value: Any) -> int:
    """The code of a ``nan_policy`` (0 raise, 1 propagate, 2 omit, as the measurement library numbers them)."""
    if isinstance(value, str) and value in _POLICIES:
        return _POLICIES[value]
    raise ValueError(f"nan_policy must be 'raise', 'propagate' or 'omit', not {value!r}")


# What the compiled calls' `check` is for each policy a routine takes: True scans the samples, which
# leaves any that hold a NaN or an infinity to the general path. A value named here for no routine
# (a misspelt policy, omit for a positional routine) goes the general way, which refuses it.
_FAST = {"raise": True, "propagate": False, "omit": True}
_FAST_POSITIONAL = {"raise": True, "propagate": False}


def fast_check(policy: Any) -> bool | None:
    """The compiled call's `check` for a policy; None for a value that must go the general way."""
    return _FAST.get(policy) if type(policy) is str else None


def fast_check_positional(policy: Any) -> bool | None:
    """As `fast_check`, for a routine whose results depend on the samples' positions."""
    return _FAST_POSITIONAL.get(policy) if type(policy) is str else None


def _spelled(value: float) -> str:
    return "nan" if value != value else ("inf" if value > 0 else "-inf")


class Screen:
    """The policy of one call, with what it takes to name a position in the caller's array: the axis
    the routine works along (None: the array flattened) and the array's dimensions."""

    def __init__(self, policy: Any, axis: Any, ndim: int, routine: str, positional: bool = False) -> None:
        self.code = policy_code(policy)
        if positional and self.code == OMIT:
            raise ValueError(
                f"nan_policy='omit' is refused by {routine}: its results depend on the samples' positions, "
                "which dropping samples would move"
            )
        self.axis, self.ndim, self.positional = axis, ndim, positional

    @property
    def check(self) -> bool:
        """Whether the samples are scanned: under every policy but propagate."""
        return self.code != PROPAGATE

    def refuse(self, values: npt.NDArray[Any], what: str = "sample") -> NoReturn:
        """Raises the refusal of the first non-finite value of `values`, the routine's view of the samples
        (the axis moved last, C-contiguous), its position given in the caller's array."""
        flat = int(np.flatnonzero(~np.isfinite(values))[0])
        where = np.unravel_index(flat, values.shape)
        index: Any
        if self.ndim <= 1 or self.axis is None:
            index = flat
        else:
            axis = self.axis + self.ndim if self.axis < 0 else self.axis
            inner = [int(k) for k in where]
            inner.insert(axis, inner.pop())
            index = tuple(inner)
        choices = "propagate lets it through" if self.positional else "propagate lets it through, omit drops such samples"
        raise NonFiniteError(
            f"{what} {index} is {_spelled(float(values.reshape(-1)[flat]))}, not a finite number (nan_policy {choices})",
            index,
        )

    def one(self, values: npt.NDArray[Any], what: str = "sample") -> npt.NDArray[Any]:
        """A 1-D block under the policy: itself, or its finite values in order (omit); raise refuses."""
        if not self.check or values.dtype.kind != "f":
            return values
        finite = np.isfinite(values)
        if finite.all():
            return values
        if self.code == RAISE:
            self.refuse(values, what)
        kept: npt.NDArray[Any] = values[finite]
        return kept

    def block(self, values: npt.NDArray[Any], what: str = "sample") -> None:
        """Refuses a block, under raise, that holds a non-finite value (the path without compiled calls)."""
        if self.code == RAISE and values.dtype.kind == "f" and not np.isfinite(values).all():
            self.refuse(values, what)
