"""Builds the package with the library's modules inside it (the core, the platform library it loads
and the measurement library above the core), so that an installed wheel loads them with no
environment variable and no system installation; the certified NIST sets of the validation record
go into its folder nist/.

The modules are built through the project's CMake, in a build of their own below setuptools' build
folder (only the two modules: no tests, examples, tool or benchmarks), and installed into a
temporary prefix, whose modules find each other through their RUNPATH of $ORIGIN. When
TOLVUXU_CMAKE_BUILD_DIR names a configured build of the checkout, that build is brought up to date
and installed instead. Nothing is downloaded.

The extension tolvuxu._fast (the compiled 1-D calls) is built for the interpreter that runs this
build, against its numpy's headers; it links nothing of the library's, whose entry points it is
handed at import. Every floating-point operation is rounded on its own, as in the library's build.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy
from setuptools import Extension, setup
from setuptools.command.build_py import build_py

CHECKOUT = Path(__file__).resolve().parent.parent
if sys.platform == "win32":
    MODULES = {"bin/tolvuxu.dll": "tolvuxu.dll", "bin/vexaru.dll": "vexaru.dll"}
    MEASURE_MODULE = "tolvuxu_measure.dll"
else:
    MODULES = {"lib/libtolvuxu.so.18": "libtolvuxu.so.18", "lib/libvexaru.so.1": "libvexaru.so.1"}
    MEASURE_MODULE = "libtolvuxu_measure.so.1"
MODULES_DIR = "bin" if sys.platform == "win32" else "lib"
TARGETS = ("tolvuxu", "vexaru", "tolvuxu_measure")


def cmake(*arguments):
    subprocess.run([os.environ.get("CMAKE", "cmake"), *map(str, arguments)], check=True)


class build_py_with_modules(build_py):
    """The package's Python files, then the library's modules beside them."""

    def run(self):
        super().run()
        build = os.environ.get("TOLVUXU_CMAKE_BUILD_DIR")
        if build:
            cmake("--build", build, "--target", *TARGETS)
        else:
            build = Path(self.get_finalized_command("build").build_temp) / "cmake"
            cmake(
                "-S", CHECKOUT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DTOLVUXU_BUILD_TESTS=OFF",
                "-DTOLVUXU_BUILD_EXAMPLES=OFF", "-DTOLVUXU_BUILD_TOOLS=OFF", "-DTOLVUXU_BUILD_BENCHMARKS=OFF",
                "-DTOLVUXU_INSTALL=ON",
            )
            cmake("--build", build, "--target", *TARGETS)
        package = Path(self.build_lib) / "tolvuxu"
        with tempfile.TemporaryDirectory() as prefix:
            cmake("--install", build, "--prefix", prefix)
            for installed, name in MODULES.items():
                # The file itself under its run-time name, not the development symlinks.
                shutil.copyfile(Path(prefix) / installed, package / name)
                os.chmod(package / name, 0o755)
            # The measurement module from the prefix where the build installs it, else from the build
            # tree; either way it finds the core as the one the package has loaded under its name.
            for measure in (Path(prefix) / MODULES_DIR / MEASURE_MODULE, Path(build) / "bin" / MEASURE_MODULE):
                if measure.exists():
                    shutil.copyfile(measure, package / MEASURE_MODULE)
                    os.chmod(package / MEASURE_MODULE, 0o755)
                    break
            else:
                raise RuntimeError(f"the build made no {MEASURE_MODULE}")
            for nist in (Path(prefix) / "share" / "tolvuxu" / "nist", CHECKOUT / "tests" / "data" / "nist"):
                if nist.is_dir():
                    shutil.copytree(nist, package / "nist", dirs_exist_ok=True)
                    break


FAST = Extension(
    "tolvuxu._fast",
    ["tolvuxu/_fast.c"],
    include_dirs=[numpy.get_include()],
    define_macros=[("NPY_NO_DEPRECATED_API", "NPY_1_7_API_VERSION")],
    extra_compile_args=[] if sys.platform == "win32" else ["-ffp-contract=off"],
)

setup(ext_modules=[FAST], cmdclass={"build_py": build_py_with_modules})
