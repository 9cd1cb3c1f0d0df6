"""The package as a user installs it: a wheel for this interpreter and platform carrying the library's
two modules and the compiled 1-D calls, built from the package's own folder and installed into a
fresh virtual environment, which then loads what it carries from any folder without an environment
variable."""

import os
import shutil
import subprocess
import sys
import zipfile

import pytest

from conftest import PYTHON_DIR

BUILD = os.environ.get("TOLVUXU_TEST_BUILD_DIR")
pytestmark = pytest.mark.skipif(not BUILD or sys.platform == "win32", reason="needs TOLVUXU_TEST_BUILD_DIR")

CALL = (
    "import tolvuxu, numpy as np; "
    "print(tolvuxu.__version__, tolvuxu.library.module._name.startswith(tolvuxu.__path__[0]), "
    "tolvuxu.mean(np.array([1.0, 2.0])), tolvuxu.version(), "
    "tolvuxu._native.fast.__file__.startswith(tolvuxu.__path__[0]), "
    "tolvuxu.measure_library.module._name.startswith(tolvuxu.__path__[0]), tolvuxu.summarize([1.0, 2.0]).mean, "
    "tolvuxu.validate().passed)"
)


def run(command, cwd, **environment):
    env = {key: value for key, value in os.environ.items()
           if key not in ("TOLVUXU_LIBRARY", "TOLVUXU_MEASURE_LIBRARY", "TOLVUXU_FAST", "LD_LIBRARY_PATH", "PYTHONPATH")}
    # The modules come from this build, brought up to date and installed by the package's own build.
    env.update(TOLVUXU_CMAKE_BUILD_DIR=BUILD, PIP_NO_INDEX="1", **environment)
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=240)
    assert done.returncode == 0, f"{command}\n{done.stdout}\n{done.stderr}"
    return done.stdout


@pytest.fixture(scope="module")
def source(tmp_path_factory):
    """The package's folder as shipped (no suites), away from the checkout, so the build writes only there."""
    folder = tmp_path_factory.mktemp("source") / "python"
    shutil.copytree(PYTHON_DIR, folder, ignore=shutil.ignore_patterns("tests", "__pycache__", "build", "*.egg-info"))
    return folder


def fresh_venv(folder):
    # Debian's numpy, setuptools and wheel come from the system's site-packages; nothing is downloaded.
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(folder)], check=True, timeout=120)
    return folder / "bin" / "python"


def assert_installed_package_works_from_elsewhere(python, tmp_path):
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    assert run([str(python), "-c", CALL], elsewhere) == "18.6.0 True 1.5 18.6.0f0 True True 1.5 True\n"


def test_the_wheel_is_a_platform_wheel_carrying_both_modules_and_the_extension(source, tmp_path):
    run([sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir", str(tmp_path), str(source)], tmp_path)
    (wheel,) = tmp_path.glob("*.whl")
    tag = f"cp{sys.version_info.major}{sys.version_info.minor}"
    assert wheel.name.startswith(f"tolvuxu-18.6.0-{tag}-{tag}-linux_") and not wheel.name.endswith("-any.whl")
    names = zipfile.ZipFile(wheel).namelist()
    assert any(name.startswith("tolvuxu/_fast.") and name.endswith(".so") for name in names), names
    carried_files = ("tolvuxu/libtolvuxu.so.18", "tolvuxu/libvexaru.so.1", "tolvuxu/libtolvuxu_measure.so.1",
                     "tolvuxu/py.typed", "tolvuxu/report.py", "tolvuxu/nist/Norris.dat")
    for carried in carried_files:
        assert carried in names
    python = fresh_venv(tmp_path / "venv")
    run([str(python), "-m", "pip", "install", "--no-deps", str(wheel)], tmp_path)
    assert_installed_package_works_from_elsewhere(python, tmp_path)


def test_pip_installs_the_package_folder(source, tmp_path):
    python = fresh_venv(tmp_path / "venv")
    run([str(python), "-m", "pip", "install", "--no-build-isolation", "--no-deps", str(source)], tmp_path)
    assert_installed_package_works_from_elsewhere(python, tmp_path)
