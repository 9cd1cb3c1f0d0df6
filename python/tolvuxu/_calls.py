"""Calls into the library: the addresses handed over, the status word and result cells of each
thread, and the loop over the 1-D slices of a batch, spread over worker threads on request.

With the compiled calls (`_native.fast`) the loop over a batch is one call: the extension runs it
with the interpreter lock released, on `workers` threads of its own for a batch worth them, and
writes into the arrays made here. Without them the loop runs here, one ctypes call a slice; ctypes
releases the GIL for the length of every foreign call and the library takes no lock and keeps no
state, so slices of one batch still run in parallel; each thread has cells of its own, and no two
threads ever share an output.
"""

from __future__ import annotations

import ctypes
import operator
import os
import threading
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Callable

import numpy as np
import numpy.typing as npt

from . import _native
from ._status import TolvuxuError

_void_p = ctypes.c_void_p
_from_address = ctypes.c_void_p.from_address
# A numpy array object is PyObject_HEAD followed by its data pointer (PyArrayObject_fields.data), so
# the address is read straight from the object: `ndarray.ctypes.data` builds an object of its own on
# every call and costs more than the calls it serves. Checked below against numpy's own answer.
def _data_pointer_offset() -> int:
    """Where the data pointer sits in an array object, or 0 when this interpreter lays it out otherwise."""
    offset = object.__basicsize__
    probes = (np.empty(3), np.empty((2, 3))[1], np.empty(0))
    if all(_from_address(id(probe) + offset).value == probe.ctypes.data for probe in probes):
        return offset
    return 0


_DATA_OFFSET = _data_pointer_offset()


def address(array: npt.NDArray[Any]) -> ctypes.c_void_p:
    """The address of an array's first element, as the c_void_p that a call takes."""
    if _DATA_OFFSET:
        return _from_address(id(array) + _DATA_OFFSET)
    return _void_p(array.ctypes.data)


def count(n: int) -> Any:
    """A 32-bit count as a call without argtypes takes it: an int when it fits a C int, else c_uint32."""
    return n if n <= 0x7FFFFFFF else ctypes.c_uint32(n)


class _Cell(ctypes.Structure):
    _fields_ = [
        ("status", ctypes.c_int32),
        ("first", ctypes.c_double),
        ("second", ctypes.c_double),
        ("third", ctypes.c_double),
    ]


class _Cells(threading.local):
    """One thread's status word and three result doubles, with the pointers that calls take.

    The status word is 0 between calls: success never writes it, and a refusal sets it back before
    raising (a status-chained entry point does nothing on a negative status), so no call resets it.
    """

    def __init__(self) -> None:
        cell = _Cell()
        self.cell = cell
        self.status = ctypes.byref(cell, _Cell.status.offset)
        self.first = ctypes.byref(cell, _Cell.first.offset)
        self.second = ctypes.byref(cell, _Cell.second.offset)
        self.third = ctypes.byref(cell, _Cell.third.offset)
        # All of them in one attribute: the common calls take them in one look-up.
        self.one = (cell, self.first, self.status)


cells = _Cells()


def refused(cell: _Cell, name: str) -> TolvuxuError:
    """The error of the status a call stored, the thread's status word set back to 0."""
    code = cell.status
    cell.status = 0
    return TolvuxuError(code, name)


def run(function: Any, name: str, *arguments: Any) -> _Cell:
    """Calls `function` with the arguments and this thread's status word last; the cell holds the results."""
    local = cells
    cell = local.cell
    function(*arguments, local.status)
    if cell.status < 0:
        raise refused(cell, name)
    return cell


def one_result(function: Any, name: str, array: npt.NDArray[Any], *arguments: Any) -> float:
    """`function(array, *arguments, result, status)` for one C-contiguous, aligned array: the result.

    The common call of the package, kept to the fewest steps: the address read from the array, the
    thread's cells in one look-up.
    """
    cell, first, status = cells.one
    if _DATA_OFFSET:
        function(_from_address(id(array) + _DATA_OFFSET), *arguments, first, status)
    else:
        function(_void_p(array.ctypes.data), *arguments, first, status)
    if cell.status < 0:
        raise refused(cell, name)
    result: float = cell.first
    return result


def in_place(function: Any, name: str, array: npt.NDArray[Any], *arguments: Any) -> None:
    """`function(array, *arguments, status)` for one C-contiguous, aligned array that it changes in place."""
    local = cells
    if _DATA_OFFSET:
        function(_from_address(id(array) + _DATA_OFFSET), *arguments, local.status)
    else:
        function(_void_p(array.ctypes.data), *arguments, local.status)
    cell = local.cell
    if cell.status < 0:
        raise refused(cell, name)


def worker_count(workers: Any) -> int:
    """Threads for a batch, as scipy.fft counts them: None is 1, -1 every CPU, -2 all but one.

    Every routine that takes `workers` checks it here first, on every path (1-D or batch, compiled or
    not), so that an argument refused for a batch is refused for one block too."""
    if workers is None:
        return 1
    if isinstance(workers, (bool, np.bool_)):
        raise TypeError("workers must be an integer or None, not bool")
    try:
        number = operator.index(workers)
    except TypeError:
        raise TypeError(f"workers must be an integer or None, not {type(workers).__name__}") from None
    if number < 0:
        number += (os.cpu_count() or 1) + 1
    if number <= 0:
        raise ValueError(f"workers is {workers}; it must not be 0, nor count below -{os.cpu_count() or 1}")
    return number


def rows(array: npt.NDArray[Any]) -> tuple[int, int]:
    """The address of the first row of a C-contiguous array and the bytes from one row to the next."""
    stride = array.shape[-1] * array.itemsize
    return array.ctypes.data, stride


def over_slices(total: int, one_slice: Callable[[int], None], workers: Any) -> None:
    """Calls `one_slice(k)` for k in 0 .. total-1, in order on one thread or in contiguous runs on several.

    A refusal stops its own run; the error of the lowest slice refused is raised once every run has
    stopped, so that no thread is still writing into the results when the caller sees it.
    """
    threads = min(worker_count(workers), total)
    if threads <= 1:
        for k in range(total):
            one_slice(k)
        return

    def run_of(start: int, stop: int) -> None:
        for k in range(start, stop):
            one_slice(k)

    bounds = [total * t // threads for t in range(threads + 1)]
    with ThreadPoolExecutor(max_workers=threads, thread_name_prefix="tolvuxu") as pool:
        futures = [pool.submit(run_of, bounds[t], bounds[t + 1]) for t in range(threads)]
    for future in futures:
        error = future.exception()
        if error is not None:
            raise error


class Rows:
    """The 1-D slices of a C-contiguous array along its last axis, as addresses for the calls."""

    def __init__(self, array: npt.NDArray[Any]) -> None:
        self.array = array  # kept alive for as long as the addresses are used
        self.batch: tuple[int, ...] = array.shape[:-1]
        self.total = int(np.prod(self.batch, dtype=np.int64))
        self.length: int = array.shape[-1]
        self._base, self._stride = rows(array)

    def block(self) -> npt.NDArray[Any]:
        """The slices as the rows of a 2-D view, as the compiled loop takes them."""
        return self.array.reshape(self.total, self.length)

    def __getitem__(self, k: int) -> ctypes.c_void_p:
        # Python ints: a batch of 2^31 bytes and more is addressed without wrapping.
        return _void_p(self._base + k * self._stride)


def each_slice(
    function: Any,
    name: str,
    total: int,
    arguments: Callable[[int, _Cells], tuple[Any, ...]],
    store: Callable[[int, _Cell], None] | None,
    workers: Any,
) -> None:
    """Calls `function(*arguments(k, cells), status)` for every slice k, `store(k, cell)` after each."""

    def one_slice(k: int) -> None:
        local = cells
        cell = local.cell
        function(*arguments(k, local), local.status)
        if cell.status < 0:
            raise refused(cell, name)
        if store is not None:
            store(k, cell)

    over_slices(total, one_slice, workers)


def reduce_slices(
    function: Any,
    name: str,
    rows: Rows,
    before: tuple[Any, ...],
    outputs: int,
    workers: Any,
    thresholds: npt.NDArray[np.float64] | None = None,
    screen: Any = None,
) -> list[npt.NDArray[Any]]:
    """A reduction of every slice: `function(slice, *before, count, output..., status)`, `outputs` doubles each.

    Returns one float64 array of the batch's shape for each output. `thresholds`, one per slice,
    takes the place of `before` for the duty cycle. `screen`, a `_non_finite.Screen`, refuses a batch
    that holds a NaN or an infinity under nan_policy raise: the compiled loop scans each slice.
    """
    results = [np.empty(rows.total) for _ in range(outputs)]
    fast = _native.fast
    if fast is not None:
        check = screen is not None and screen.check
        if fast.reduce_rows(name, rows.block(), tuple(results), thresholds, worker_count(workers), check) is not None:
            screen.refuse(rows.array)
        return [result.reshape(rows.batch) for result in results]
    if screen is not None:
        screen.block(rows.array)
    n = count(rows.length)
    if outputs == 1:
        (first,) = results

        def arguments(k: int, local: _Cells) -> tuple[Any, ...]:
            if thresholds is not None:
                return (rows[k], ctypes.c_double(thresholds[k]), n, local.first)
            return (rows[k], *before, n, local.first)

        def store(k: int, cell: _Cell) -> None:
            first[k] = cell.first

    else:
        first, second = results

        def arguments(k: int, local: _Cells) -> tuple[Any, ...]:
            return (rows[k], *before, n, local.first, local.second)

        def store(k: int, cell: _Cell) -> None:
            first[k] = cell.first
            second[k] = cell.second

    each_slice(function, name, rows.total, arguments, store, workers)
    return [result.reshape(rows.batch) for result in results]


def transform_slices(
    function: Any,
    name: str,
    work: npt.NDArray[Any],
    after: tuple[Any, ...],
    workers: Any,
    terms: npt.NDArray[np.float64] | None = None,
    screen: Any = None,
) -> None:
    """An in-place routine on every slice of `work`: `function(slice, count, *after, status)`; `terms`
    the cosine window's coefficients, which `after` also holds for the ctypes loop; `screen` as for
    `reduce_slices`."""
    if work.ndim == 1:
        if screen is not None:
            screen.block(work)
        in_place(function, name, work, len(work), *after)
        return
    rows = Rows(work)
    fast = _native.fast
    if fast is not None:
        check = screen is not None and screen.check
        if fast.transform_rows(name, rows.block(), terms, worker_count(workers), None, check) is not None:
            screen.refuse(work)
        return
    if screen is not None:
        screen.block(work)
    n = count(rows.length)
    each_slice(function, name, rows.total, lambda k, local: (rows[k], n, *after), None, workers)


def transform_copy(
    name: str, source: npt.NDArray[Any], terms: npt.NDArray[np.float64] | None, workers: Any, screen: Any = None
) -> Any:
    """A new array holding an in-place routine's result on every slice of `source`, each slice
    copied in by the compiled loop just before its call (one pass over memory, not two); None
    without the compiled calls."""
    fast = _native.fast
    if fast is None:
        return None
    work = np.empty_like(source)
    shape = (int(np.prod(source.shape[:-1], dtype=np.int64)), source.shape[-1])
    check = screen is not None and screen.check
    if fast.transform_rows(name, work.reshape(shape), terms, worker_count(workers), source.reshape(shape), check) is not None:
        screen.refuse(source)
    return work
