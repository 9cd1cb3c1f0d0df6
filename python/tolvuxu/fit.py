"""Straight-line and polynomial least-squares fits (the library's fits)."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Generic, NamedTuple, Sequence, overload

import numpy as np
import numpy.typing as npt

from . import _arrays, _native
from ._calls import Rows, address, cells, count, each_slice, run, worker_count
from ._library import library
from ._non_finite import OMIT, RAISE, Screen, fast_check
from .statistics import Level


class _SharedRows(Rows):
    """One 1-D array standing for every slice of a batch (x shared by all the captures)."""

    def __init__(self, array: npt.NDArray[Any], batch: tuple[int, ...]) -> None:
        super().__init__(array)
        self.batch = batch
        self.total = int(np.prod(batch, dtype=np.int64))
        self._stride = 0

    def block(self) -> npt.NDArray[Any]:
        """The one row that serves every slice."""
        return self.array.reshape(1, self.length)


def _check_axis(x: npt.ArrayLike, y: npt.ArrayLike, axis: Any) -> None:
    """Holds `axis` to the points' dimensions before any call, so that 1-D points, which have no use for
    it, refuse what a batch refuses."""
    if not _arrays.is_last_of_one(axis):
        _arrays.normalize_axis(axis, max(np.ndim(x), np.ndim(y)), "y")


def _check_order(order: int, points: int) -> None:
    """Refuses an order that the points cannot fit, before its coefficients are allocated."""
    if order >= points:
        raise ValueError(f"order is {order}; a fit of order {order} takes at least {order + 1} points, not {points}")


def _points(x: npt.ArrayLike, y: npt.ArrayLike, axis: Any, limit: int) -> tuple[npt.NDArray[Any], npt.NDArray[Any]]:
    # A 1-D x or y has only the points' axis, whatever `axis` names in the other.
    xs = _arrays.along(x, "x", -1 if np.ndim(x) == 1 else axis, limit)
    ys = _arrays.along(y, "y", -1 if np.ndim(y) == 1 else axis, limit)
    if xs.shape[-1] != ys.shape[-1]:
        raise ValueError(f"x holds {xs.shape[-1]} values and y {ys.shape[-1]}; a fit needs one y for each x")
    return xs, ys


def _refuse_points(screen: Screen, xs: npt.NDArray[Any], ys: npt.NDArray[Any]) -> None:
    """Refuses the first point whose x or y is not finite, naming the x when both are not."""
    xb, yb = np.broadcast_arrays(xs, ys)
    bad = ~(np.isfinite(xb) & np.isfinite(yb))
    if not bad.any():
        return
    first = int(np.flatnonzero(bad)[0])
    if not np.isfinite(xb.reshape(-1)[first]):
        screen.refuse(np.ascontiguousarray(xb), "x")
    screen.refuse(np.ascontiguousarray(yb), "y")


def _finite_points(screen: Screen, xs: npt.NDArray[Any], ys: npt.NDArray[Any]) -> tuple[npt.NDArray[Any], npt.NDArray[Any]]:
    """1-D points under the policy: themselves, or those whose x and y are both finite (omit)."""
    if not screen.check:
        return xs, ys
    kept = np.isfinite(xs) & np.isfinite(ys)
    if kept.all():
        return xs, ys
    if screen.code == RAISE:
        _refuse_points(screen, xs, ys)
    return xs[kept], ys[kept]


def _batch(xs: npt.NDArray[Any], ys: npt.NDArray[Any]) -> tuple[Rows, Rows]:
    """The slices of x and y over their broadcast batch; a 1-D x or y is shared, not copied."""
    batch = np.broadcast_shapes(xs.shape[:-1], ys.shape[:-1])

    def rows(array: npt.NDArray[Any]) -> Rows:
        if array.ndim == 1:
            return _SharedRows(array, batch)
        if array.shape[:-1] != batch:
            array = np.ascontiguousarray(np.broadcast_to(array, batch + array.shape[-1:]))
        return Rows(array)

    return rows(xs), rows(ys)


if TYPE_CHECKING:
    # Generic for type checkers alone, as StateLevels is.
    class LineFit(NamedTuple, Generic[Level]):
        slope: Level
        intercept: Level

else:

    class LineFit(NamedTuple):
        """The line y = slope * x + intercept; arrays of the batch's shape for a batch."""

        slope: Any
        intercept: Any


_native.result_type("linear_fit", LineFit)


@overload
def linear_fit(x: Sequence[float], y: Sequence[float], axis: int = ..., *, workers: int | None = ..., nan_policy: str = ...) -> LineFit[float]: ...
@overload
def linear_fit(x: npt.ArrayLike, y: npt.ArrayLike, axis: int = ..., *, workers: int | None = ..., nan_policy: str = ...) -> LineFit[Any]: ...


def linear_fit(
    x: npt.ArrayLike, y: npt.ArrayLike, axis: int = -1, *, workers: int | None = None, nan_policy: str = "raise"
) -> LineFit[Any]:
    """Least-squares straight line through the points, from four running sums and two true divisions.

    Parameters
    ----------
    x, y : array_like
        The points, the same number of each along `axis`; the other axes broadcast against each
        other (a 1-D x serves every capture of a batch of y).
    axis : int, optional
        The axis along which the points of each fit lie; default the last.
    workers : int, optional
        Threads for the slices of a batch (``-1``: one per CPU); default 1.

    nan_policy : {"raise", "propagate", "omit"}, optional
        What a point whose x or y is a NaN or an infinity gets: ``"raise"`` (the default) refuses the
        points with a `NonFiniteError` naming the first such x or y; ``"propagate"`` hands them to the
        library as they are; ``"omit"`` drops such points from each fit first.
    Returns
    -------
    LineFit
        ``(slope, intercept)``. No points, or identical x values, give NaN or infinities.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the points under ``nan_policy="raise"``.
    TypeError, ValueError
        For arrays no entry point takes, x and y of different lengths, or more than 2^32 - 1
        points.

    Examples
    --------
    >>> import tolvuxu
    >>> tolvuxu.linear_fit([0.0, 1.0, 2.0], [1.0, 3.0, 5.0])
    LineFit(slope=2.0, intercept=1.0)
    """
    worker_count(workers)  # refused alike on every path
    _check_axis(x, y, axis)
    # 1-D points that need no conversion go through the compiled call; it hands back None otherwise.
    fast = _native.fast
    check = fast_check(nan_policy)
    if fast is not None and check is not None:
        line = fast.linear_fit(x, y, check)
        if line is not None:
            return line  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, max(np.ndim(x), np.ndim(y)), "linear_fit")
    xs, ys = _points(x, y, axis, _arrays.UINT32_COUNT)
    function, name = library.nTOLVUX100_linearFitCoefFor, "nTOLVUX100_linearFitCoefFor"
    n = count(xs.shape[-1])
    if xs.ndim == 1 and ys.ndim == 1:
        xs, ys = _finite_points(screen, xs, ys)
        local = cells
        cell = run(function, name, address(xs), address(ys), count(xs.shape[-1]), local.first, local.second)
        return LineFit(float(cell.first), float(cell.second))
    x_rows, y_rows = _batch(xs, ys)
    if screen.code == OMIT:
        lines = [linear_fit(*_finite_points(screen, xr, yr), nan_policy="propagate")
                 for xr, yr in zip(np.broadcast_to(x_rows.block(), y_rows.block().shape), y_rows.block())]
        return LineFit(np.array([line.slope for line in lines]).reshape(y_rows.batch),
                       np.array([line.intercept for line in lines]).reshape(y_rows.batch))
    slopes, intercepts = np.empty(y_rows.total), np.empty(y_rows.total)

    def arguments(k: int, local: Any) -> tuple[Any, ...]:
        return (x_rows[k], y_rows[k], n, local.first, local.second)

    def store(k: int, cell: Any) -> None:
        slopes[k], intercepts[k] = cell.first, cell.second

    fast = _native.fast
    if fast is not None:
        if fast.fit_rows(name, x_rows.block(), y_rows.block(), (slopes, intercepts), 0, worker_count(workers), screen.check) is not None:
            _refuse_points(screen, xs, ys)
    else:
        if screen.check:
            _refuse_points(screen, xs, ys)
        each_slice(function, name, y_rows.total, arguments, store, workers)
    return LineFit(slopes.reshape(y_rows.batch), intercepts.reshape(y_rows.batch))


def polyfit(
    x: npt.ArrayLike,
    y: npt.ArrayLike,
    order: int,
    axis: int = -1,
    *,
    workers: int | None = None,
    nan_policy: str = "raise",
) -> npt.NDArray[np.float64]:
    """Least-squares polynomial of degree `order`, by Givens rotations and back substitution.

    Parameters
    ----------
    x, y : array_like
        The points, as for `linear_fit`; at least ``order + 1`` of them.
    order : int
        The degree, 0 or more.
    axis : int, optional
        The axis along which the points of each fit lie; default the last.
    workers : int, optional
        Threads for the slices of a batch, as for `linear_fit`.

    nan_policy : {"raise", "propagate", "omit"}, optional
        What a point whose x or y is a NaN or an infinity gets: ``"raise"`` (the default) refuses the
        points with a `NonFiniteError` naming the first such x or y; ``"propagate"`` hands them to the
        library as they are; ``"omit"`` drops such points from each fit first.
    Returns
    -------
    ndarray
        ``order + 1`` coefficients, **lowest power first**: ``coefficients[k]`` multiplies ``x**k``,
        the reverse of ``numpy.polyfit``'s order (``numpy.polynomial.polynomial.polyfit`` has this
        one). For a batch, the coefficients take the place of the points' axis. A singular system
        gives infinities or NaN.

    Raises
    ------
    NonFiniteError
        For a NaN or an infinity among the points under ``nan_policy="raise"``.
    ValueError
        For an order below 0, fewer points than coefficients (order + 1), both refused before the
        coefficients are allocated; x and y of different lengths, or 2^31 points or more.
    TypeError
        For arrays no entry point takes, or an order that is not an integer.

    Examples
    --------
    >>> import numpy as np, tolvuxu
    >>> x = np.arange(5.0)
    >>> tolvuxu.polyfit(x, 1.0 + 2.0 * x + 3.0 * x**2, 2).round(12)
    array([1., 2., 3.])
    """
    worker_count(workers)  # refused alike on every path
    _check_axis(x, y, axis)
    fast = _native.fast
    check = fast_check(nan_policy)
    if fast is not None and check is not None:
        fitted = fast.polyfit(x, y, order, check)
        if fitted is not None:
            return fitted  # type: ignore[no-any-return]
    screen = Screen(nan_policy, axis, max(np.ndim(x), np.ndim(y)), "polyfit")
    xs, ys = _points(x, y, axis, _arrays.INT32_COUNT)
    order = _arrays.int32(order, "order")
    if order < 0:
        raise ValueError(f"order is {order}; a polynomial has degree 0 or more")
    _check_order(order, xs.shape[-1])
    function, name = library.nTOLVUX100_polyfit, "nTOLVUX100_polyfit"
    n = xs.shape[-1]
    if xs.ndim == 1 and ys.ndim == 1:
        xs, ys = _finite_points(screen, xs, ys)
        coefficients = np.zeros(order + 1)
        run(function, name, address(xs), address(ys), xs.shape[-1], address(coefficients), order)
        return coefficients
    x_rows, y_rows = _batch(xs, ys)
    index = _arrays.normalize_axis(axis, max(np.ndim(x), np.ndim(y)), "y")
    if screen.code == OMIT:
        fits = [polyfit(*_finite_points(screen, xr, yr), order, nan_policy="propagate")
                for xr, yr in zip(np.broadcast_to(x_rows.block(), y_rows.block().shape), y_rows.block())]
        return np.moveaxis(np.array(fits).reshape(y_rows.batch + (order + 1,)), -1, index)
    every = np.zeros((y_rows.total, order + 1))
    coefficient_rows = Rows(every)

    def arguments(k: int, local: Any) -> tuple[Any, ...]:
        return (x_rows[k], y_rows[k], n, coefficient_rows[k], order)

    fast = _native.fast
    if fast is not None:
        if fast.fit_rows(name, x_rows.block(), y_rows.block(), (every,), order, worker_count(workers), screen.check) is not None:
            _refuse_points(screen, xs, ys)
    else:
        if screen.check:
            _refuse_points(screen, xs, ys)
        each_slice(function, name, y_rows.total, arguments, None, workers)
    return np.moveaxis(every.reshape(y_rows.batch + (order + 1,)), -1, index)
