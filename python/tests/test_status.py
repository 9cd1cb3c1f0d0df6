"""The status codes as the header names them, and the error that a stored code raises."""

import os
import re
import subprocess

import numpy as np
import pytest

import tolvuxu
from conftest import ROOT
from tolvuxu import Status, TolvuxuError
from tolvuxu._status import _MEANINGS


def test_codes_are_the_headers():
    header = (ROOT / "include" / "tolvuxu.h").read_text()
    enum = re.search(r"enum tTolvuxuStatusCode \{(.*?)\};", header, re.S).group(1)
    declared = {name: int(value) for name, value in re.findall(r"(kStatus\w+) = (-?\d+)", enum)}
    assert declared == {code.name: code.value for code in Status}


def test_names_and_meanings_are_the_headers():
    program = os.environ.get("TOLVUXU_TEST_STATUS_TABLE")
    if not program:
        pytest.skip("needs TOLVUXU_TEST_STATUS_TABLE, the program that prints the header's table")
    codes = [code.value for code in Status] + [0, 1, -7]
    printed = subprocess.run([program, *map(str, codes)], capture_output=True, text=True, check=True).stdout
    rows = [line.split("\t") for line in printed.splitlines()]
    assert rows == [[str(code.value), code.name, _MEANINGS[code]] for code in Status] + [
        ["0", "", ""],
        ["1", "", ""],
        ["-7", "", ""],
    ]


def test_error_names_the_entry_point_the_code_and_its_meaning():
    with pytest.raises(TolvuxuError) as raised:
        tolvuxu.state_levels(np.ones(4))
    error = raised.value
    assert error.code is Status.kStatusFlatSignal and error.function == "nTOLVUX100_findStateHisto"
    assert str(error) == (
        "nTOLVUX100_findStateHisto failed with status -50150 "
        "(kStatusFlatSignal: the samples have no spread: the maximum is not above the minimum)"
    )


def test_a_code_the_package_does_not_know_still_raises():
    error = TolvuxuError(-7, "nTOLVUX100_doubleMean")
    assert error.code == -7 and "status -7" in str(error)
    # Still a Status, so that a caller reads .name and .value of every code alike.
    assert isinstance(error.code, Status) and (error.code.name, error.code.value) == ("kStatusUnknown", -7)
    assert Status.of(-50150) is Status.kStatusFlatSignal
