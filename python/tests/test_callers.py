"""The C and C++ callers of the measurement library (tests/measure/callers) give the tool's bits on
the table of captures of test_measurements.py: every member that `tolvux COMMAND --json --exact`
prints for stats, spectrum (its peaks and every bin), sine (with its harmonics, or by the fit) and fit (a line and
polynomials, with every point's residual) is the callers' too, with the same value to the bit."""

import json
import math
import os
import struct
import subprocess

import pytest

from test_measurements import N, captures, needs_tool, tool_json  # noqa: F401 (captures is the fixture)

CALLERS = {name: os.environ.get(variable) for name, variable in
           (("C", "TOLVUXU_TEST_C_CALLER"), ("C++", "TOLVUXU_TEST_CPP_CALLER"))}
needs_callers = pytest.mark.skipif(not all(CALLERS.values()),
                                   reason="needs TOLVUXU_TEST_C_CALLER and TOLVUXU_TEST_CPP_CALLER")

# The tool's words for people, which the callers do not print.
WORDS = {"window", "db_reference", "power_basis", "model", "method"}


def caller_json(program, *arguments):
    done = subprocess.run([program, *map(str, arguments)], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def bits(text):
    """A figure the way --exact prints it, as its bits; every NaN the same."""
    number = float.fromhex(text)
    return "nan" if math.isnan(number) else struct.pack("<d", number)


def assert_agree(mine, printed, where):
    """Every member and element of the tool's JSON is the caller's, with the same bits; the caller has nothing of its own."""
    assert type(mine) is type(printed), f"{where}: {mine!r} for the tool's {printed!r}"
    if isinstance(printed, dict):
        shared = [key for key in printed if key not in WORDS]
        assert sorted(mine) == sorted(shared), where
        for key in shared:
            assert_agree(mine[key], printed[key], f"{where}.{key}")
    elif isinstance(printed, list):
        assert len(mine) == len(printed), where
        for i, (one, theirs) in enumerate(zip(mine, printed)):
            assert_agree(one, theirs, f"{where}[{i}]")
    elif isinstance(printed, str) and printed.startswith(("0x", "-0x", "nan", "inf", "-inf")):
        assert bits(mine) == bits(printed), f"{where}: {mine} for the tool's {printed}"
    else:
        assert mine == printed, where


# Each measurement as the tool is asked for it; a capture's own rate (the WAV file's) where none is given.
RUNS = [
    ["stats", "--bins", 50],
    ["spectrum", "--peaks", 3, "--rate", 1000],
    ["spectrum", "--peaks", 3, "--hanning", "--no-interpolate"],
    ["spectrum", "--all"],
    ["sine", "--window", "blackman-harris", "--harmonics", 3],
    ["sine", "--window", "hanning", "--harmonics", 3, "--rate", 1000],
    ["sine", "--method", "fit"],
    ["sine", "--method", "fit", "--frequency", 321.875, "--rate", 8000],
]


@needs_tool
@needs_callers
@pytest.mark.parametrize("run", RUNS, ids=[" ".join(map(str, run)) for run in RUNS])
def test_the_callers_print_the_tools_bits(captures, run):
    for label, path, tool_options, _ in captures:
        printed = tool_json(*run, *tool_options, path)
        assert printed["samples"] == N, label
        for name, program in CALLERS.items():
            assert_agree(caller_json(program, *run, *tool_options, path), printed, f"{name} {label}")


@needs_tool
@needs_callers
@pytest.mark.parametrize("order", [[], ["--order", 0], ["--order", 3], ["--order", 3, "--scaled"]],
                         ids=["line", "order 0", "order 3", "order 3 scaled"])
@pytest.mark.parametrize("residuals", [[], ["--residuals"]], ids=["summary", "residuals"])
def test_the_callers_fit_the_tools_bits(captures, order, residuals):
    path = captures[0][1]
    arguments = ["fit", "--columns", "time,volts", *order, *residuals, path]
    printed = tool_json(*arguments)
    for name, program in CALLERS.items():
        assert_agree(caller_json(program, *arguments), printed, f"{name} fit {' '.join(map(str, order))}")


@needs_tool
@needs_callers
@pytest.mark.parametrize("run, text", [(["stats"], "5.000012\n" * 4), (["fit", "--order", "2"], "1 7\n2 7\n3 7\n4 7\n"),
                                       (["fit"], "1 7\n2 9\n"), (["fit", "--order", "2", "--scaled"], "1 7\n2 9\n3 4\n")],
                         ids=["stats of a steady reading", "fit of a constant y", "line through two points",
                              "polynomial through as many points"])
def test_the_callers_print_the_tools_figures_without_a_value(tmp_path, run, text):
    path = tmp_path / "steady.txt"
    path.write_text(text)
    printed = tool_json(*run, path)
    assert printed["unavailable"]
    for name, program in CALLERS.items():
        assert_agree(caller_json(program, *run, path), printed, f"{name} {run[0]}")
