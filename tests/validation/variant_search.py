#!/usr/bin/env python3
"""Searches for the validation record's known answers: inputs on which a plausible variant of a
routine's operations (a quotient as a product with the reciprocal, a sum grouped or ordered another way,
a product and a sum fused into one rounding) gives other bits than the written order.

A one-off program, run by hand when a table of measure/validation/known_answers.h grows: Python's floats
are doubles rounded on each operation, so each function below is the reference implementation's written
order (reference/), and each variant differs from it in one operation. It prints, for each variant, the
first candidate input on which the bits differ; tests/tolvux/known_answers_test.cpp then recomputes the
kept answers from the C++ references.
"""
import math
import random
from fractions import Fraction


def fused(a, b, c):
    """a * b + c rounded once."""
    return float(Fraction(a) * Fraction(b) + Fraction(c))


def running_sum(values):
    total = 0.0
    for v in values:
        total = total + v
    return total


def deviation(samples, reciprocal=False, fuse=False):
    n = float(len(samples))
    mean = running_sum(samples) / n
    squares = 0.0
    for s in samples:
        d = s - mean
        squares = fused(d, d, squares) if fuse else squares + d * d
    return math.sqrt(squares * (1.0 / n) if reciprocal else squares / n)


def duty(samples, threshold, reciprocal=False):
    high = sum(1 for s in samples if not threshold > s)
    n = float(len(samples))
    return float(high) * (1.0 / n) if reciprocal else float(high) / n


def line_fit(x, y, reciprocal=False, fuse=False):
    sx = sy = sxx = sxy = 0.0
    for xi, yi in zip(x, y):
        sx = sx + xi
        sy = sy + yi
        sxx = sxx + xi * xi
        sxy = fused(xi, yi, sxy) if fuse else sxy + xi * yi
    n = float(len(x))
    d = sx * sx - sxx * n
    slope_numerator = sx * sy - sxy * n
    intercept_numerator = sx * sxy - sy * sxx
    if reciprocal:
        return slope_numerator * (1.0 / d), intercept_numerator * (1.0 / d)
    return slope_numerator / d, intercept_numerator / d


def state_levels(samples, bins, grouped=False, reciprocal_width=False):
    minimum, maximum = min(samples), max(samples)
    width = (maximum - minimum) * (1.0 / bins) if reciprocal_width else (maximum - minimum) / bins
    reciprocal = 1.0 / width
    histogram = [0] * bins
    for s in samples:
        k = min(max(int((s - minimum) * reciprocal), 0), bins - 1)
        histogram[k] += 1
    low_bin = max(range(0, int(bins * 0.4) + 1), key=lambda k: (histogram[k], -k))
    high_bin = max(range(int(bins * 0.6), bins), key=lambda k: (histogram[k], k))

    def centre(k):
        return (k * width + width * 0.5) + minimum if grouped else k * width + (width * 0.5 + minimum)

    return centre(high_bin), centre(low_bin), tuple(histogram)


def polyfit(x, y, order, reversed_sum=False, length_reciprocal=False):
    columns = order + 1
    rows = len(x)
    matrix = []
    for xi in x:
        power, row = 1.0, []
        for _ in range(columns):
            row.append(power)
            power = power * xi
        matrix.append(row)
    rhs = list(y)
    for j in range(columns):
        for i in range(j + 1, rows):
            b = matrix[i][j]
            if b == 0.0:
                continue
            a = matrix[j][j]
            m, q = abs(a), abs(b)
            if m > q:
                t = q * (1.0 / m) if length_reciprocal else q / m
                r = math.sqrt(t * t + 1.0) * m
            else:
                t = m / q
                r = math.sqrt(t * t + 1.0) * q
            h = 1.0 / r
            matrix[j][j], matrix[i][j] = r, 0.0
            c, s = a * h, h * b
            for k in range(j + 1, columns):
                u, v = matrix[j][k], matrix[i][k]
                matrix[i][k] = v * c - u * s
                matrix[j][k] = u * c + v * s
            u, v = rhs[j], rhs[i]
            rhs[i] = v * c - u * s
            rhs[j] = u * c + v * s
    coefficients = [0.0] * columns
    for k in range(columns - 1, -1, -1):
        order_of_terms = range(columns - 1, k, -1) if reversed_sum else range(k + 1, columns)
        total = 0.0
        for j in order_of_terms:
            total = total + matrix[k][j] * coefficients[j]
        coefficients[k] = (rhs[k] - total) / matrix[k][k]
    return coefficients


def bits(value):
    return value.hex() if isinstance(value, float) else repr(value)


def search(name, candidates, written, variant):
    for candidate in candidates:
        if repr(written(*candidate)) != repr(variant(*candidate)):
            print(f"{name}: {candidate}\n  written {tuple(map(bits, written(*candidate))) if isinstance(written(*candidate), tuple) else bits(written(*candidate))}")
            return
    print(f"{name}: none found")


def decimals(rng, count, digits=1, scale=10):
    return [round(rng.uniform(-scale, scale), digits) for _ in range(count)]


def main():
    rng = random.Random(20270102)
    samples = [(decimals(rng, rng.randint(5, 9)),) for _ in range(2000)]
    search("deviation, reciprocal", samples, deviation, lambda s: deviation(s, reciprocal=True))
    search("deviation, fused square", samples, deviation, lambda s: deviation(s, fuse=True))

    duty_candidates = [([0.0] * high + [-1.0] * (n - high), 0.0) for n in range(17, 40) for high in range(1, n)]
    search("duty cycle, reciprocal", duty_candidates, duty, lambda s, t: duty(s, t, reciprocal=True))

    points = []
    for _ in range(3000):
        n = rng.randint(4, 7)
        x = [round(0.1 * (i + 1), 1) for i in range(n)]
        points.append((x, decimals(rng, n, 2, 2)))
    search("line fit, slope reciprocal", points, lambda x, y: line_fit(x, y)[0],
           lambda x, y: line_fit(x, y, reciprocal=True)[0])
    search("line fit, intercept reciprocal", points, lambda x, y: line_fit(x, y)[1],
           lambda x, y: line_fit(x, y, reciprocal=True)[1])
    search("line fit, fused x y", points, line_fit, lambda x, y: line_fit(x, y, fuse=True))

    levels = [(decimals(rng, rng.randint(6, 10), 2, 3), rng.choice([3, 5, 7, 10])) for _ in range(3000)]
    search("state levels, bin centre grouped", levels, state_levels,
           lambda s, b: state_levels(s, b, grouped=True))
    search("state levels, width by reciprocal", levels, state_levels,
           lambda s, b: state_levels(s, b, reciprocal_width=True))

    fits = []
    for _ in range(3000):
        n = rng.randint(5, 8)
        fits.append(([round(0.1 * (i + 1), 1) for i in range(n)], decimals(rng, n, 1, 2), 3))
    search("polyfit, back substitution reversed", fits, polyfit,
           lambda x, y, o: polyfit(x, y, o, reversed_sum=True))
    scattered = []
    for _ in range(3000):
        n = rng.randint(4, 7)
        scattered.append((decimals(rng, n, 1, 3), decimals(rng, n, 1, 2), 2))
    search("polyfit, rotation length's quotient by reciprocal", scattered, polyfit,
           lambda x, y, o: polyfit(x, y, o, length_reciprocal=True))


if __name__ == "__main__":
    main()
