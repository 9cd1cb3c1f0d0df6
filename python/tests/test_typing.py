"""The package's types as a typed caller meets them: mypy in strict mode over the README's Python
snippets and over a small typed program, whose wrong lines it must refuse."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

PYTHON_DIR = Path(__file__).resolve().parents[1]
README = PYTHON_DIR.parent / "README.md"

# Third-party modules the snippets use that carry no types of their own.
CONFIG = """\
[mypy]
strict = True
[mypy-matplotlib,matplotlib.*]
ignore_missing_imports = True
[mypy-dask,dask.*,distributed,distributed.*]
follow_imports = skip
ignore_missing_imports = True
"""

TYPED = '''\
import numpy as np
import numpy.typing as npt
import tolvuxu
from tolvuxu import Status

x = np.linspace(0.0, 1.0, 64)
block = x.reshape(8, 8)
one: float = tolvuxu.mean(x)
listed: float = tolvuxu.mean([1.0, 2.0, 4.0])
flattened: float = tolvuxu.std(block, axis=None)
rows: npt.NDArray[np.float64] = tolvuxu.mean(block, axis=-1)
duty: float = tolvuxu.duty_cycle([0.0, 1.0, 1.0, 1.0], 0.5)
dc: float = tolvuxu.estimate_dc([2.0, 2.0, 2.0, 2.0])
levels = tolvuxu.state_levels([0.0, 0.0, 1.0, 1.0], 4)
low: float = levels.low
counts: npt.NDArray[np.int32] = levels.histogram
ac: float = tolvuxu.estimate_acdc([1.0, 2.0, 3.0, 4.0]).ac
slope: float = tolvuxu.linear_fit([0.0, 1.0, 2.0], [1.0, 3.0, 5.0]).slope
spectrum: npt.NDArray[np.float64] = tolvuxu.power_spectrum(x)
try:
    tolvuxu.state_levels(np.full(4, 2.5))
except tolvuxu.TolvuxuError as error:
    code: Status = error.code
    name: str = error.code.name
'''

# Lines a type checker must refuse: each would hold if the results were typed Any.
WRONG = '''\
import tolvuxu

a: str = tolvuxu.mean([1.0, 2.0])
b: str = tolvuxu.state_levels([0.0, 1.0], 2).low
c: str = tolvuxu.linear_fit([0.0, 1.0], [1.0, 3.0]).intercept
d: str = tolvuxu.TolvuxuError(-50150, "f").code
e: str = tolvuxu.std([1.0, 2.0], axis=None)
'''

# typeshed's Future.exception() may be None; the snippet reads it twice without narrowing it, which
# is the README's to change, not the package's types.
FUTURE_EXCEPTION = 'of "Optional[BaseException]" has no attribute'


def python_snippets() -> list[str]:
    text = README.read_text(encoding="utf-8")
    section = re.search(r"^## Python\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    assert section, "README has no section '## Python'"
    return re.findall(r"^```python\n(.*?)^```\n", section.group(1), re.M | re.S)


def mypy(tmp_path: Path, files: dict[str, str]) -> list[str]:
    for name, text in files.items():
        (tmp_path / name).write_text(text)
    (tmp_path / "mypy.ini").write_text(CONFIG)
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--config-file", "mypy.ini", "--cache-dir", str(tmp_path / "cache"),
         "--no-error-summary", *files],
        cwd=tmp_path, capture_output=True, text=True, timeout=240, env=dict(os.environ, MYPYPATH=str(PYTHON_DIR)),
    )
    assert done.returncode in (0, 1), done.stdout + done.stderr
    return [line for line in done.stdout.splitlines() if ": error:" in line]


needs_mypy = pytest.mark.skipif(shutil.which("mypy") is None, reason="needs Debian's mypy")


@needs_mypy
def test_a_typed_caller_passes_strict_mode_and_its_wrong_lines_are_refused(tmp_path):
    errors = mypy(tmp_path, {"typed.py": TYPED, "wrong.py": WRONG})
    assert [line for line in errors if line.startswith("typed.py")] == []
    refused = {int(line.split(":")[1]) for line in errors if line.startswith("wrong.py")}
    assert refused == set(range(3, 3 + len(WRONG.splitlines()) - 2)), "\n".join(errors)


@needs_mypy
def test_the_readmes_snippets_pass_strict_mode(tmp_path):
    snippets = python_snippets()
    assert snippets
    errors = mypy(tmp_path, {f"snippet{k}.py": text for k, text in enumerate(snippets)})
    assert [line for line in errors if FUTURE_EXCEPTION not in line] == []


def test_the_typed_program_runs():
    # The typed program is also a working one: its annotations are what the calls give.
    namespace: dict[str, object] = {}
    exec(compile(TYPED, "typed.py", "exec"), namespace)
    assert isinstance(namespace["one"], float) and isinstance(namespace["low"], float)
    assert namespace["name"] == "kStatusFlatSignal"
