"""Turning the caller's arguments into what an entry point takes, once, and refusing what it cannot.

Arrays of any real dtype and any layout become one C-contiguous float64 (or int32) array; the length
must fit the entry point's count type, which is checked before anything is copied. What no entry point
could even be handed (a complex or text array, a second dimension, a count beyond the count type)
raises TypeError or ValueError here; everything the library itself checks is left to it.
"""

import numbers

import numpy as np

UINT32_COUNT = 2**32 - 1
INT32_COUNT = 2**31 - 1
_REAL_KINDS = "fiu"


def _one_dimensional(values, name, limit):
    array = np.asarray(values)
    if array.dtype.kind not in _REAL_KINDS:
        raise TypeError(f"{name} must hold real numbers, not {array.dtype}")
    if array.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional, not of shape {array.shape}")
    if array.shape[0] > limit:
        raise ValueError(f"{name} holds {array.shape[0]} values; one call takes at most {limit}")
    return array


def doubles(values, name, limit):
    """The values as a C-contiguous float64 array, converted once (the caller's own when it is one)."""
    return np.ascontiguousarray(_one_dimensional(values, name, limit), dtype=np.float64)


def int32s(values, name, limit):
    """Integer values as a C-contiguous int32 array; values outside the 32-bit range are refused."""
    array = _one_dimensional(values, name, limit)
    if array.dtype.kind not in "iu":
        raise TypeError(f"{name} must hold integers, not {array.dtype}")
    if not np.can_cast(array.dtype, np.int32) and array.size and (
        array.min() < np.iinfo(np.int32).min or array.max() > np.iinfo(np.int32).max
    ):
        raise ValueError(f"{name} holds values outside the 32-bit signed range")
    return np.ascontiguousarray(array, dtype=np.int32)


def transformed(values, out, name, limit):
    """The array an in-place routine works on: a new float64 copy of the values, or `out` holding them.

    `out` must be a writeable, C-contiguous float64 array of the values' shape; it may be the values'
    own array, for a transform in place.
    """
    array = _one_dimensional(values, name, limit)
    if out is None:
        return np.array(array, dtype=np.float64, order="C")
    if not isinstance(out, np.ndarray):
        raise TypeError(f"out must be a numpy array, not {type(out).__name__}")
    if out.dtype != np.float64 or not out.flags.c_contiguous or not out.flags.writeable:
        raise ValueError("out must be a writeable, C-contiguous float64 array")
    if out.shape != array.shape:
        raise ValueError(f"out has shape {out.shape}; {name} has shape {array.shape}")
    np.copyto(out, array)
    return out


def real(value, name):
    """A real number as a Python float."""
    if not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    return float(value)


def int32(value, name):
    """An integer argument that a 32-bit signed parameter can hold."""
    if not isinstance(value, numbers.Integral) or isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}")
    value = int(value)
    if not -(2**31) <= value <= INT32_COUNT:
        raise ValueError(f"{name} is {value}; it must lie in the 32-bit signed range")
    return value
