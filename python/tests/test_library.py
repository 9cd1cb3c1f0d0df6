"""Finding the library: TOLVUXU_LIBRARY, a copy beside the package, the system's search path (an
installed prefix among them), and a clear error when none has it. Each case is a fresh interpreter,
since the library is loaded once, on import."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import tolvuxu
from conftest import PYTHON_DIR

BUILT = Path(os.environ["TOLVUXU_LIBRARY"]).resolve() if os.environ.get("TOLVUXU_LIBRARY") else None
needs_built_library = pytest.mark.skipif(BUILT is None, reason="TOLVUXU_LIBRARY does not name the built library")

SHOW_LOADED = "import tolvuxu; print(tolvuxu.library.module._name, tolvuxu.version())"


def run_python(package_parent, **environment):
    env = {key: value for key, value in os.environ.items() if key not in ("TOLVUXU_LIBRARY", "LD_LIBRARY_PATH")}
    env.update(PYTHONPATH=str(package_parent), **environment)
    return subprocess.run(
        [sys.executable, "-c", SHOW_LOADED], cwd=package_parent, env=env, capture_output=True, text=True, timeout=60
    )


def copy_package(destination):
    shutil.copytree(PYTHON_DIR / "tolvuxu", destination / "tolvuxu", ignore=shutil.ignore_patterns("__pycache__"))
    return destination


def test_tolvuxu_library_names_the_file_loaded():
    result = run_python(PYTHON_DIR, TOLVUXU_LIBRARY=str(tolvuxu.library.module._name))
    assert result.returncode == 0 and result.stdout == f"{tolvuxu.library.module._name} 18.6.0f0\n", result.stderr


def test_a_library_that_tolvuxu_library_names_but_cannot_load_is_an_error(tmp_path):
    missing = tmp_path / "libtolvuxu.so.18"
    result = run_python(PYTHON_DIR, TOLVUXU_LIBRARY=str(missing))
    assert result.returncode != 0
    assert f"tolvuxu: TOLVUXU_LIBRARY names '{missing}', which cannot be loaded" in result.stderr


@needs_built_library
def test_a_copy_beside_the_package_is_found(tmp_path):
    copy_package(tmp_path)
    beside = tmp_path / "tolvuxu" / tolvuxu.LIBRARY_NAME
    shutil.copy(BUILT, beside)
    result = run_python(tmp_path)
    assert result.returncode == 0 and result.stdout == f"{beside} 18.6.0f0\n", result.stderr


@needs_built_library
def test_the_system_search_path_is_searched_by_the_soname(tmp_path):
    result = run_python(copy_package(tmp_path), LD_LIBRARY_PATH=str(BUILT.parent))
    assert result.returncode == 0 and result.stdout == f"{tolvuxu.LIBRARY_NAME} 18.6.0f0\n", result.stderr


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    if not os.environ.get("TOLVUXU_TEST_BUILD_DIR"):
        pytest.skip("needs TOLVUXU_TEST_BUILD_DIR, a build to install")
    prefix = tmp_path_factory.mktemp("installed") / "prefix"
    subprocess.run(
        [os.environ.get("TOLVUXU_TEST_CMAKE", "cmake"), "--install", os.environ["TOLVUXU_TEST_BUILD_DIR"], "--prefix", str(prefix)],
        check=True, capture_output=True, timeout=120,
    )
    return prefix / "lib"


def test_an_installed_library_is_found_on_the_system_search_path(tmp_path, installed):
    result = run_python(copy_package(tmp_path), LD_LIBRARY_PATH=str(installed))
    assert result.returncode == 0 and result.stdout == f"{tolvuxu.LIBRARY_NAME} 18.6.0f0\n", result.stderr


def test_an_installed_library_finds_the_platform_library_beside_it(tmp_path, installed):
    # No search path names the prefix: libvexaru.so.1 comes through the module's own RUNPATH.
    result = run_python(copy_package(tmp_path), TOLVUXU_LIBRARY=str(installed / tolvuxu.LIBRARY_NAME))
    assert result.returncode == 0, result.stderr


def test_no_library_anywhere_is_a_clear_error(tmp_path):
    result = run_python(copy_package(tmp_path))
    if result.returncode == 0:
        pytest.skip(f"this machine has {tolvuxu.LIBRARY_NAME} on its search path")
    assert f"tolvuxu: the library {tolvuxu.LIBRARY_NAME} was not found" in result.stderr
    assert str(tmp_path / "tolvuxu") in result.stderr
