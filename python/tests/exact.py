"""Bit-for-bit comparison of doubles, printing both bit patterns on a mismatch."""

import numpy as np


def bits(values):
    return np.atleast_1d(np.asarray(values, dtype=np.float64)).view(np.uint64)


def assert_same_bits(actual, expected, label=""):
    actual_bits, expected_bits = bits(actual), bits(expected)
    assert actual_bits.shape == expected_bits.shape, f"{label}: shape {actual_bits.shape} != {expected_bits.shape}"
    mismatched = np.flatnonzero(actual_bits != expected_bits)
    assert mismatched.size == 0, f"{label}: " + ", ".join(
        f"[{k}] {float(np.atleast_1d(actual)[k]).hex()} != {float(np.atleast_1d(expected)[k]).hex()}" for k in mismatched
    )
