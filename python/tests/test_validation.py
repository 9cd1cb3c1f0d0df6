"""The validation record through the package: it passes on this build's core, and a core with one
deliberate fault (the tool's faulty-module build) fails it, naming the routine. The measurement
library runs on whichever core the package loaded, which a fresh interpreter shows."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

import tolvuxu
from conftest import PYTHON_DIR

BUILD = os.environ.get("TOLVUXU_TEST_BUILD_DIR")
FAULTY = Path(BUILD or "", "tests", "tolvux", "faulty_modules")


def test_the_record_of_this_build_passes():
    record = tolvuxu.validate()
    assert record.passed and record.checks and not record.failures, record.failures[:3]
    items = {item.key: item.value for item in record.items}
    assert items["tool"] == f"tolvuxu (Python) {tolvuxu.__version__}" and items["tool"] in record.text
    assert record.text.rstrip("\n").splitlines()[-1] == record.summary
    assert record.summary.startswith(f"PASSED: {len(record.checks)} checks, {len(record.checks)} passed, 0 failed")
    parsed = json.loads(record.json)
    assert isinstance(parsed, dict)
    assert Path(items["library"]).resolve() == Path(tolvuxu.library.module._name).resolve()


def test_a_nist_folder_without_the_sets_fails_their_checks_not_the_call(tmp_path):
    record = tolvuxu.validate(tmp_path)
    assert not record.passed and record.failures
    assert {check.section for check in record.failures} == {check.section for check in record.checks if "nist" in check.section}


SHOW_RECORD = """
import json, tolvuxu
record = tolvuxu.validate()
print(json.dumps({
    "passed": record.passed,
    "failed": [check.name for check in record.failures],
    "library": {item.key: item.value for item in record.items}["library"],
    "mean": tolvuxu.summarize([1.0, 1.0, 3.0, 3.0]).mean.hex(),
}))
"""


@pytest.mark.skipif(not (FAULTY / "mean_divisor_off_by_one").is_dir(), reason="needs the faulty modules of a Linux build")
def test_a_faulty_core_fails_the_record_naming_its_routine():
    faulty = FAULTY / "mean_divisor_off_by_one" / tolvuxu.LIBRARY_NAME
    env = dict(os.environ, TOLVUXU_LIBRARY=str(faulty), PYTHONPATH=str(PYTHON_DIR))
    done = subprocess.run([sys.executable, "-c", SHOW_RECORD], env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    shown = json.loads(done.stdout)
    assert not shown["passed"] and shown["failed"]
    assert any("doubleMean" in name for name in shown["failed"]), shown["failed"]
    assert Path(shown["library"]).resolve() == faulty.resolve()
    # The measurements too run on that core: its mean divides the sum 8 by 5.
    assert float.fromhex(shown["mean"]) == 8.0 / 5.0
