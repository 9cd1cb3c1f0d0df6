"""Finding the library: TOLVUXU_LIBRARY, a copy beside the package, the system's search path (an
installed prefix among them), and a clear error when none has it. Each case is a fresh interpreter,
since the library is loaded once, on import."""

import ctypes.util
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


def test_another_library_under_tolvuxu_library_names_what_it_lacks():
    other = ctypes.util.find_library("m") or pytest.skip("no C maths library to name")
    result = run_python(PYTHON_DIR, TOLVUXU_LIBRARY=other)
    assert result.returncode != 0
    assert "LibraryNotFoundError" in result.stderr and f"{other} has no nTOLVUX100_doubleMean" in result.stderr


# A stand-in exporting every name the package binds, of version 19.0.0d0 (0x13000000): its own check
# refuses the package's range as a library of another interface would, or (PASSES) lets it through.
STUB = r"""
#include <stdint.h>
#include <stdio.h>
typedef struct { uint32_t code; } version;
#define API __attribute__((visibility("default")))
API version current(int32_t* s) __asm__("_ZN10nTOLVUX10017getCurrentVersionERi");
API version oldest(int32_t* s) __asm__("_ZN10nTOLVUX10026getOldestCompatibleVersionERi");
API void compare(const version* newest, const version* oldest, int32_t* s, const char* who)
    __asm__("_ZN10nTOLVUX10014compareVersionERK10tSSVersionS2_RiPKc");
version current(int32_t* s) { (void)s; version v = {0x13000000u}; return v; }
version oldest(int32_t* s) { (void)s; version v = {0x13000000u}; return v; }
void compare(const version* newest, const version* oldest, int32_t* s, const char* who) {
  (void)oldest;
#ifndef PASSES
  if (newest->code < 0x13000000u) {
    *s = -50253;
    fprintf(stderr, "[tolvuxu] version check failed with status = %d. Component '%s' desires ...\n", *s, who);
  }
#else
  (void)newest; (void)s; (void)who;
#endif
}
#define ENTRY(name) API void name(void) {}
ENTRY(nTOLVUX100_doubleMean) ENTRY(nTOLVUX100_int32Mean) ENTRY(nTOLVUX100_populationStandardDeviation)
ENTRY(nTOLVUX100_doubleDutyCycleWithThreshold) ENTRY(nTOLVUX100_findStateHisto) ENTRY(nTOLVUX100_genCosWin)
ENTRY(nTOLVUX100_hanning) ENTRY(nTOLVUX100_estimateDC) ENTRY(nTOLVUX100_estimateACDC) ENTRY(nTOLVUX100_realFFT)
ENTRY(nTOLVUX100_computeSpectrum) ENTRY(nTOLVUX100_linearFitCoefFor) ENTRY(nTOLVUX100_polyfit)
"""


@needs_built_library
@pytest.mark.parametrize(
    "defines, message",
    [
        ([], "is refused by its own version check (nTOLVUX100::compareVersion failed with status -50253"),
        (["-DPASSES"], "is version 19.0.0d0; this package serves the library versions 18.6.0f0 to 18.15.15f16383"),
    ],
    ids=["by the library's check", "by the package's range"],
)
def test_a_library_of_another_major_version_is_refused_at_import(tmp_path, defines, message):
    compiler = shutil.which(os.environ.get("CC", "cc")) or pytest.skip("no C compiler to build the stand-in")
    (tmp_path / "stub.c").write_text(STUB)
    stub = tmp_path / "libtolvuxu.so.18"
    subprocess.run([compiler, "-shared", "-fPIC", *defines, "-o", str(stub), str(tmp_path / "stub.c")], check=True)
    # The platform library, for the versions' texts, from the build.
    result = run_python(PYTHON_DIR, TOLVUXU_LIBRARY=str(stub), LD_LIBRARY_PATH=str(BUILT.parent))
    assert result.returncode != 0
    assert "IncompatibleLibraryError" in result.stderr and f"tolvuxu: {stub} {message}" in result.stderr, result.stderr
    if not defines:
        assert "[tolvuxu] version check failed with status = -50253. Component 'the Python package tolvuxu'" in (
            result.stderr
        )


@pytest.mark.parametrize(
    "oldest, newest, code",
    [
        (0x12700000, 0x12FFFFFF, tolvuxu.Status.kStatusLibraryTooOld),
        (0x01000000, 0x01003FFF, tolvuxu.Status.kStatusLibraryTooNew),
    ],
    ids=["a package for later libraries", "a package for libraries before the oldest compatible"],
)
def test_the_loaded_library_is_held_to_the_range_by_its_own_check(capfd, oldest, newest, code):
    with pytest.raises(tolvuxu.IncompatibleLibraryError, match=f"status {int(code)}"):
        tolvuxu.require_served(oldest, newest)
    assert capfd.readouterr().err.startswith(f"[tolvuxu] version check failed with status = {int(code)}.")


def test_a_library_that_passes_its_own_check_is_still_held_to_the_packages_range(capfd):
    # This library serves callers back to 1.0.0a0, but a package for 17.x must not take it.
    with pytest.raises(tolvuxu.IncompatibleLibraryError, match="is version 18.6.0f0; this package serves"):
        tolvuxu.require_served(0x11000000, 0x11FFFFFF)
    assert capfd.readouterr().err == ""


# The measurement module, loaded on the first measurement after the core, found in the core's order.
MEASURED = os.environ.get("TOLVUXU_MEASURE_LIBRARY")
SHOW_MEASURE = "import tolvuxu; print(tolvuxu.summarize([0.0, 1.0]).mean, tolvuxu.measure_library.module._name)"


def run_measure(package_parent, **environment):
    env = {key: value for key, value in os.environ.items()
           if key not in ("TOLVUXU_LIBRARY", "TOLVUXU_MEASURE_LIBRARY", "LD_LIBRARY_PATH")}
    env.update(PYTHONPATH=str(package_parent), **environment)
    return subprocess.run([sys.executable, "-c", SHOW_MEASURE], cwd=package_parent, env=env, capture_output=True,
                          text=True, timeout=60)


@needs_built_library
@pytest.mark.skipif(not MEASURED, reason="TOLVUXU_MEASURE_LIBRARY does not name the built measurement library")
def test_the_measurement_library_beside_the_package_is_found_after_the_core(tmp_path):
    copy_package(tmp_path)
    for module, name in ((BUILT, tolvuxu.LIBRARY_NAME), (Path(MEASURED), tolvuxu.MEASURE_LIBRARY_NAME)):
        shutil.copy(module.resolve(), tmp_path / "tolvuxu" / name)
    result = run_measure(tmp_path)
    assert result.returncode == 0 and result.stdout == f"0.5 {tmp_path / 'tolvuxu' / tolvuxu.MEASURE_LIBRARY_NAME}\n", result.stderr


def test_a_missing_measurement_library_fails_the_first_measurement_only(tmp_path):
    missing = tmp_path / tolvuxu.MEASURE_LIBRARY_NAME
    code = "import tolvuxu; print(tolvuxu.mean([1.0, 2.0])); tolvuxu.summarize([0.0, 1.0])"
    env = dict(os.environ, TOLVUXU_MEASURE_LIBRARY=str(missing), PYTHONPATH=str(PYTHON_DIR))
    result = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert result.returncode != 0 and result.stdout == "1.5\n"
    assert f"tolvuxu: TOLVUXU_MEASURE_LIBRARY names '{missing}', which cannot be loaded" in result.stderr
