"""The package as its readers meet it: every public routine documented in numpydoc's sections, the
Examples run as doctests, the type hints held by mypy in strict mode, and the version named."""

import doctest
import inspect
import os
import re
import shutil
import subprocess
import sys

import pytest

import tolvuxu
from conftest import PYTHON_DIR, ROOT

MODULES = [
    sys.modules[f"tolvuxu{name}"] for name in (
        "", "._status", ".statistics", ".window", ".spectrum", ".fit", ".version", ".capture", ".summary",
        ".spectral", ".residuals", ".validation",
    )
]
FUNCTIONS = [getattr(tolvuxu, name) for name in tolvuxu.__all__ if inspect.isfunction(getattr(tolvuxu, name))]


@pytest.mark.parametrize("module", MODULES, ids=lambda module: module.__name__)
def test_examples_run_as_doctests(module):
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda function: function.__name__)
def test_every_routine_has_the_numpydoc_sections(function):
    text = inspect.getdoc(function)
    sections = set(re.findall(r"^(\w[\w ]*)\n-{3,}$", text, re.M))
    signature = inspect.signature(function)
    needed = {"Examples"} | ({"Returns"} if signature.return_annotation != "None" else set())
    if signature.parameters:
        needed |= {"Parameters", "Raises"}
    assert needed <= sections, f"{function.__name__} lacks {needed - sections}"
    assert ">>> " in text.split("Examples", 1)[1]
    assert set(function.__annotations__) == {*signature.parameters, "return"}, "every argument and the result typed"


def test_every_parameter_is_described():
    for function in FUNCTIONS:
        described = inspect.getdoc(function).split("Parameters", 1)[-1].split("Returns", 1)[0]
        for name in inspect.signature(function).parameters:
            assert re.search(rf"^(\w+, )*{name}\b.* :", described, re.M), f"{function.__name__}: {name}"


def test_the_conventions_that_differ_from_numpy_are_said():
    assert "get_window('hann', N)" in inspect.getdoc(tolvuxu.hanning) and "numpy.hanning" in inspect.getdoc(tolvuxu.hanning)
    assert "lowest power first" in inspect.getdoc(tolvuxu.polyfit)


def test_version_is_the_librarys_release():
    header = (ROOT / "source" / "frame" / "version_identity.h").read_text()
    fields = dict(re.findall(r"#define TOLVUXU_VERSION_(MAJOR|MINOR|UPDATE) (\d+)", header))
    assert tolvuxu.__version__ == f"{fields['MAJOR']}.{fields['MINOR']}.{fields['UPDATE']}"
    assert (PYTHON_DIR / "tolvuxu" / "py.typed").exists()


@pytest.mark.skipif(shutil.which("mypy") is None and sys.platform != "win32", reason="needs Debian's mypy")
def test_type_hints_pass_mypy_in_strict_mode(tmp_path):
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--config-file", str(PYTHON_DIR / "pyproject.toml"), "--cache-dir",
         str(tmp_path / "cache"), str(PYTHON_DIR / "tolvuxu")],
        cwd=PYTHON_DIR, capture_output=True, text=True, timeout=240, env=dict(os.environ, MYPYPATH=""),
    )
    assert done.returncode == 0, done.stdout + done.stderr
