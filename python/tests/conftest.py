"""Fixtures of the package's suites: the package on the path, and the calibration example's waveform
with the numbers that the C example program printed for it."""

import sys
from pathlib import Path
from types import SimpleNamespace

import numpy as np
import pytest

PYTHON_DIR = Path(__file__).resolve().parents[1]
ROOT = PYTHON_DIR.parent
sys.path.insert(0, str(PYTHON_DIR))


@pytest.fixture(scope="session")
def example():
    """The example's 64 volts and ADC codes, built as examples/calibration_example.c builds them, and
    its expected output as {label: [values]}. %.17g gives back each double exactly."""
    i = np.arange(64)
    level = np.where((i // 8) % 2 == 0, 0.25, 3.0)
    volts = level + 0.001 * ((i * 37) % 11 - 5).astype(np.float64)
    codes = (volts * 8192.0).astype(np.int32)
    expected = {}
    for line in (ROOT / "examples" / "calibration_example.expected").read_text().splitlines():
        words = line.split()
        # The label is the shortest run of leading words after which only numbers follow.
        count = next(k for k in range(len(words)) if all(_is_number(word) for word in words[k:]))
        expected[" ".join(words[:count])] = [float(word) for word in words[count:]]
    return SimpleNamespace(volts=volts, codes=codes, expected=expected)


def _is_number(word):
    try:
        float(word)
    except ValueError:
        return False
    return True
