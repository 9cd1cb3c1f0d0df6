"""Turning the caller's arguments into what an entry point takes, once, and refusing what it cannot.

An array argument becomes one C-contiguous, aligned array of native float64 (the integer mean:
int32) with the routine's axis last, so that each 1-D slice along that axis is one block of memory
that an entry point can be handed. The length of the axis must fit the entry point's count type,
which is checked before anything is copied. What no entry point could even be handed (a masked,
complex or text array, a scalar, a count beyond the count type) raises TypeError or ValueError here;
everything the library itself checks is left to it.
"""

from __future__ import annotations

import ctypes
import numbers
import operator
from typing import Any

import numpy as np
import numpy.typing as npt

from ._calls import address

UINT32_COUNT = 2**32 - 1
INT32_COUNT = 2**31 - 1
_REAL_KINDS = "fiu"
FLOAT64 = np.dtype(np.float64)
INT32 = np.dtype(np.int32)
# numpy's flag bits NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED, and NPY_ARRAY_WRITEABLE: one read of
# `flags.num` tells whether an array can be handed to the library as it is.
_C_CONTIGUOUS = 0x0001
_C_ALIGNED = _C_CONTIGUOUS | 0x0100
_WRITEABLE = 0x0400


def _too_long(name: str, length: int, limit: int) -> ValueError:
    return ValueError(f"{name} holds {length} values along the axis; one call takes at most {limit}")


def is_last_of_one(axis: Any) -> bool:
    """Whether `axis` is a plain int naming the only axis of a 1-D array (-1 or 0): the shortcut of the
    common call. Anything else (a numpy integer, a bool, a float) takes the general path, whose
    `axis_index` accepts or refuses it as it does for every array."""
    return type(axis) is int and -1 <= axis <= 0


def axis_index(axis: Any) -> int:
    """An axis as an int: a Python or numpy integer; a bool (True is no axis) or a float is refused."""
    if isinstance(axis, (bool, np.bool_)):
        raise TypeError("axis must be an integer, not bool")
    try:
        return operator.index(axis)
    except TypeError:
        raise TypeError(f"axis must be an integer, not {type(axis).__name__}") from None


def normalize_axis(axis: Any, ndim: int, name: str) -> int:
    """The axis as an index from 0, numpy's way (negative counts from the end)."""
    index = axis_index(axis)
    if not -ndim <= index < ndim:
        raise np.AxisError(f"axis {index} is out of bounds for {name} of dimension {ndim}")
    return index % ndim


def real_array(values: npt.ArrayLike, name: str) -> npt.NDArray[Any]:
    """The values as an array of real numbers with at least one dimension; masked arrays are refused."""
    if isinstance(values, np.ma.MaskedArray):
        # Its data without the mask would be computed as if every value counted.
        raise TypeError(
            f"{name} is a numpy.ma masked array; the library has no notion of a mask: pass "
            f"{name}.compressed() for the unmasked values, or {name}.filled(value)"
        )
    array = np.asarray(values)
    if array.dtype.kind not in _REAL_KINDS:
        raise TypeError(f"{name} must hold real numbers, not {array.dtype}")
    if array.ndim == 0:
        raise ValueError(f"{name} must have at least one dimension, not be a scalar")
    return array


def along(values: npt.ArrayLike, name: str, axis: Any, limit: int, dtype: np.dtype[Any] = FLOAT64) -> npt.NDArray[Any]:
    """The values as a C-contiguous, aligned array of `dtype` with `axis` moved last (None: flattened).

    The caller's own array when it is one already (one-dimensional, native float64, contiguous and
    aligned): that is the common call and costs no copy. A copy is made only when the layout, the
    byte order, the alignment or the dtype requires one.
    """
    if (
        type(values) is np.ndarray
        and values.dtype is dtype
        and values.ndim == 1
        and values.flags.num & _C_ALIGNED == _C_ALIGNED
        and is_last_of_one(axis)
    ):
        if values.shape[0] > limit:
            raise _too_long(name, values.shape[0], limit)
        return values
    array = real_array(values, name)
    if axis is None:
        # numpy's meaning for a reduction: the whole array, flattened in C order, as one block.
        array, axis = array.reshape(-1), -1
    index = normalize_axis(axis, array.ndim, name)
    if array.shape[index] > limit:
        raise _too_long(name, array.shape[index], limit)
    if index != array.ndim - 1:
        array = np.moveaxis(array, index, -1)
    # ALIGNED as well as C: an array that follows an odd-length header is contiguous but would reach
    # the library as a misaligned double*.
    return np.require(array, dtype=dtype, requirements=("C", "A"))


def int32s(values: npt.ArrayLike, name: str, axis: Any, limit: int) -> npt.NDArray[Any]:
    """Integer values as `along` gives them, as int32; values outside the 32-bit range are refused."""
    array = real_array(values, name)
    if array.dtype.kind not in "iu":
        raise TypeError(f"{name} must hold integers, not {array.dtype}")
    if not np.can_cast(array.dtype, np.int32) and array.size and (
        array.min() < np.iinfo(np.int32).min or array.max() > np.iinfo(np.int32).max
    ):
        raise ValueError(f"{name} holds values outside the 32-bit signed range")
    return along(array, name, axis, limit, INT32)


def is_integer_array(values: Any) -> bool:
    """Whether the values are an array (or sequence) of integers, for the integer mean."""
    if isinstance(values, np.ndarray):
        return values.dtype.kind in "iu"
    return not isinstance(values, np.ma.MaskedArray) and np.asarray(values).dtype.kind in "iu"


def check_out(out: Any, shape: tuple[int, ...]) -> bool:
    """Checks `out` of an in-place routine, a writeable native float64 array of `shape`; returns whether
    the library can work in it directly (C-contiguous and aligned) rather than in a copy."""
    if not isinstance(out, np.ndarray):
        raise TypeError(f"out must be a numpy array, not {type(out).__name__}")
    if isinstance(out, np.ma.MaskedArray):
        raise TypeError("out is a numpy.ma masked array; the library has no notion of a mask")
    if out.dtype != FLOAT64 or not out.flags.writeable:
        raise ValueError("out must be a writeable float64 array of native byte order")
    if out.shape != shape:
        raise ValueError(f"out has shape {out.shape}; the input has shape {shape}")
    return out.flags.num & _C_ALIGNED == _C_ALIGNED


def real(value: Any, name: str) -> float:
    """A real number as a Python float."""
    if not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    return float(value)


def int32(value: Any, name: str) -> int:
    """An integer argument that a 32-bit signed parameter can hold."""
    if not isinstance(value, numbers.Integral) or isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}")
    number = int(value)
    if not -(2**31) <= number <= INT32_COUNT:
        raise ValueError(f"{name} is {number}; it must lie in the 32-bit signed range")
    return number


def transformed(
    values: npt.ArrayLike, out: Any, name: str, axis: Any, limit: int
) -> tuple[npt.NDArray[Any], npt.NDArray[Any] | None, int]:
    """The array an in-place routine works on, `out` when the result still has to reach it, and the axis.

    Without `out`: a new float64 copy of the values with the axis last (the one copy the result needs).
    With `out` (a writeable float64 array of the values' shape, possibly the values' own): `out`
    itself holding the values when it is C-contiguous and aligned and the axis is the last; otherwise
    an aligned copy with the axis last, whose result is then copied into `out`.
    """
    if type(values) is np.ndarray and values.dtype is FLOAT64 and values.ndim == 1 and is_last_of_one(axis):
        if len(values) > limit:
            raise _too_long(name, len(values), limit)
        if out is None:
            return values.copy(), None, 0
        if type(out) is np.ndarray and out.dtype is FLOAT64 and out.shape == values.shape and (
            out.flags.num & (_C_ALIGNED | _WRITEABLE) == _C_ALIGNED | _WRITEABLE
        ):
            # In place in the caller's own array there is nothing to copy; otherwise one block copy,
            # cheaper for the short blocks of most calls than numpy's general copy, when the values are
            # one block themselves (every other element of a longer array is not).
            if out is not values:
                if values.flags.num & _C_CONTIGUOUS:
                    ctypes.memmove(address(out), address(values), values.nbytes)
                else:
                    np.copyto(out, values)
            return out, None, 0
    array = real_array(values, name)
    index = normalize_axis(axis, array.ndim, name)
    if array.shape[index] > limit:
        raise _too_long(name, array.shape[index], limit)
    last = index == array.ndim - 1
    if out is not None and check_out(out, array.shape) and last:
        np.copyto(out, array)
        return out, None, index
    moved = array if last else np.moveaxis(array, index, -1)
    return np.array(moved, dtype=FLOAT64, order="C"), out, index


def batch_source(values: Any, out: Any, axis: Any, limit: int) -> npt.NDArray[np.float64] | None:
    """The values themselves when an in-place routine can copy them into a new result slice by slice
    (a batch of native float64, C-contiguous and aligned, its axis the last, no `out`), else None."""
    if (
        out is not None
        or type(values) is not np.ndarray
        or values.dtype is not FLOAT64
        or values.ndim < 2
        or values.flags.num & _C_ALIGNED != _C_ALIGNED
        or values.shape[-1] > limit
    ):
        return None
    try:
        index = axis_index(axis)
    except TypeError:
        return None  # the general path refuses it
    return values if index in (-1, values.ndim - 1) else None


def finished(work: npt.NDArray[Any], out: npt.NDArray[Any] | None, index: int) -> npt.NDArray[np.float64]:
    """The result of an in-place routine in the caller's layout: `out` when given, else the work array."""
    result = work if index == work.ndim - 1 else np.moveaxis(work, -1, index)
    if out is None:
        return result
    if out is not work:
        np.copyto(out, result)
    return out
