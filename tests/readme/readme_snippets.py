#!/usr/bin/env python3
"""Runs the README's snippets as a reader would: each one as written, in the order written.

    readme_snippets.py CASE README BUILD_BIN WORK_DIR

CASE names one group of snippets:

- c-program: the program under "Calling it from C", compiled by `cc` against the header and the
  build's module; it must print the text the README gives below it.
- cpp-program: the program under "Calling it from C++", compiled by `c++` as C++17 and as C++20 with
  -Wall -Wextra -Wconversion -Werror against the headers and the build's modules; each build must
  print the text the README gives below it.
- cmake-subproject: the `CMakeLists.txt` under "Linking against it", with the checkout beside it as
  `tolvuxu/`, configured without a build type; the project must build only its two modules, leave
  the build type alone, and the program must print the same text. Then the `cc` command of that
  section, against a checkout whose `build/example/bin` holds the module.
- tool-examples: every command of "Some examples" under "The command-line tool" on small files of
  each kind it names, and the failing run shown there, with its message to the letter.
- python: under "Python", the pip install into a fresh virtual environment, the lines that make
  `wave.txt`, the four Python snippets and the report command, in one shell; then the `export`
  line in a folder laid out as a checkout with `build/library/bin`, whose package must load the
  module it names.

Environment: CC (default cc), CXX (default c++), CMAKE (default cmake), TOLVUXU_PYTHON (the interpreter with numpy,
matplotlib; its folder goes first on PATH, as python3 is found on a Debian machine).
"""

import math
import os
import re
import shutil
import struct
import subprocess
import sys
import wave
from pathlib import Path


def section(readme: str, heading: str) -> str:
    """The text under `## heading`, up to the next heading of the same level."""
    match = re.search(rf"^## {re.escape(heading)}\n(.*?)(?=^## |\Z)", readme, re.M | re.S)
    if not match:
        sys.exit(f"README has no section '## {heading}'")
    return match.group(1)


def fenced(text: str, language: str) -> list[str]:
    return re.findall(rf"^```{language}\n(.*?)^```\n", text, re.M | re.S)


def indented(text: str) -> list[str]:
    """The blocks of lines indented by four spaces outside fences, each without its indent."""
    text = re.sub(r"^```.*?^```\n", "", text, flags=re.M | re.S)
    blocks = re.findall(r"(?:^(?:    .*)?\n)+", text, re.M)
    result = []
    for block in blocks:
        lines = [line[4:] for line in block.split("\n")]
        code = "\n".join(lines).strip("\n")
        if code:
            result.append(code + "\n")
    return result


def run(command, cwd, env=None, expect_status=0, shell=False) -> subprocess.CompletedProcess:
    done = subprocess.run(command, cwd=cwd, env=env, shell=shell, capture_output=True, text=True,
                          executable="/bin/bash" if shell else None)
    if done.returncode != expect_status:
        sys.exit(f"{command!r} in {cwd} exited {done.returncode}, not {expect_status}\n"
                 f"--- stdout\n{done.stdout}--- stderr\n{done.stderr}")
    return done


def expect(what: str, got: str, wanted: str) -> None:
    if got != wanted:
        sys.exit(f"{what} printed\n{got!r}\nwhere the README says\n{wanted!r}")


def fresh(folder: Path) -> Path:
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def c_program(readme: str) -> tuple[str, str]:
    text = section(readme, "Calling it from C")
    programs, outputs = fenced(text, "c"), fenced(text, "text")
    if len(programs) != 1 or len(outputs) != 1:
        sys.exit("'Calling it from C' should hold one C program and the text it prints")
    return programs[0], outputs[0]


def case_c_program(readme, checkout, bin_dir, work):
    program, output = c_program(readme)
    (work / "my_calibration.c").write_text(program)
    cc = os.environ.get("CC", "cc")
    run([cc, "-std=c11", "-Wall", "-Wextra", "-Werror", "my_calibration.c", f"-I{checkout}/include",
         f"-L{bin_dir}", "-ltolvuxu", f"-Wl,-rpath,{bin_dir}", "-o", "my_calibration"], work)
    expect("my_calibration", run(["./my_calibration"], work).stdout, output)


def case_cpp_program(readme, checkout, bin_dir, work):
    text = section(readme, "Calling it from C++")
    programs, outputs = fenced(text, "cpp"), fenced(text, "text")
    if len(programs) != 1 or len(outputs) != 1:
        sys.exit("'Calling it from C++' should hold one C++ program and the text it prints")
    (work / "my_calibration.cpp").write_text(programs[0])
    cxx = os.environ.get("CXX", "c++")
    for standard in ("c++17", "c++20"):
        run([cxx, f"-std={standard}", "-Wall", "-Wextra", "-Wconversion", "-Werror", "my_calibration.cpp",
             f"-I{checkout}/include", f"-I{checkout}/platform/include", f"-L{bin_dir}", "-ltolvuxu", "-lvexaru",
             f"-Wl,-rpath,{bin_dir}", "-o", f"my_calibration_{standard}"], work)
        expect(f"my_calibration ({standard})", run([f"./my_calibration_{standard}"], work).stdout, outputs[0])


def case_cmake_subproject(readme, checkout, bin_dir, work):
    program, output = c_program(readme)
    text = section(readme, "Linking against it")
    lists, commands = fenced(text, "cmake"), indented(text)
    if len(lists) != 1 or len(commands) != 1:
        sys.exit("'Linking against it' should hold one CMakeLists.txt and one cc command")
    (work / "CMakeLists.txt").write_text(lists[0])
    (work / "my_calibration.c").write_text(program)
    (work / "tolvuxu").symlink_to(checkout)
    cmake = os.environ.get("CMAKE", "cmake")
    run([cmake, "-S", ".", "-B", "build", "-G", "Ninja"], work)
    cache = (work / "build" / "CMakeCache.txt").read_text()
    build_type = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", cache, re.M)
    if build_type and build_type.group(1):
        sys.exit(f"the included project set the build type to '{build_type.group(1)}'")
    targets = run(["ninja", "-C", "build", "-t", "targets", "all"], work).stdout
    built = {line.split(":")[0].rsplit("/", 1)[-1] for line in targets.splitlines()}
    for target in ("tolvux", "tolvuxu_bench", "statistics_test", "calibration_example"):
        if target in built:
            sys.exit(f"the included project builds {target}")
    run([cmake, "--build", "build"], work)
    expect("my_calibration (CMake)", run(["./build/my_calibration"], work).stdout, output)

    # The command by hand, against a checkout in which scripts/example has built the module.
    (work / "tolvuxu").unlink()
    (work / "tolvuxu" / "build" / "example").mkdir(parents=True)
    (work / "tolvuxu" / "include").symlink_to(checkout / "include")
    (work / "tolvuxu" / "build" / "example" / "bin").symlink_to(bin_dir)
    run(commands[0], work, shell=True)
    expect("a.out", run(["./a.out"], work).stdout, output)


def case_tool_examples(readme, checkout, bin_dir, work):
    text = section(readme, "The command-line tool")
    blocks = indented(text)
    failing = next(block for block in blocks if block.startswith("$ tolvux"))
    examples = next(block for block in blocks if block.startswith("tolvux stats"))

    # Files of each kind the examples name: a two-level capture, a table with a header line whose volts
    # column is one, a logger's file of semicolons below two lines of preamble, a block of eight
    # samples, a sweep of three columns, and x and y in files of their own.
    levels = [0.2 if (i // 16) % 2 == 0 else 3.1 for i in range(256)]
    ripple = [0.01 * ((i * 37) % 11 - 5) for i in range(256)]
    samples = [level + wiggle for level, wiggle in zip(levels, ripple)]
    (work / "capture.txt").write_text("".join(f"{v:.6f}\n" for v in samples))
    (work / "capture.csv").write_text("time_s,volts\n" +
                                      "".join(f"{i / 48000:.9f},{v:.6f}\n" for i, v in enumerate(samples)))
    (work / "logger.csv").write_text("logger 7\nstarted 2026-12-24 10:00\nindex;time;volts\n" +
                                     "".join(f"{i};10:00:{i / 100:05.2f};{v:.6f}\n" for i, v in enumerate(samples)))
    # A stereo WAV file of 16-bit samples at 48 kHz, a sine of 1 kHz in its second channel, and raw
    # 24-bit frames of two channels.
    tone = [round(16000 * math.sin(2 * math.pi * 1000 * i / 48000)) for i in range(4096)]
    with wave.open(str(work / "tone.wav"), "wb") as file:
        file.setnchannels(2)
        file.setsampwidth(2)
        file.setframerate(48000)
        file.writeframes(b"".join(struct.pack("<hh", 0, v) for v in tone))
    (work / "capture.raw").write_bytes(b"".join(struct.pack("<i", round(v * 1e6))[:3] * 2 for v in samples))
    # A folder of captures for the batches: sines at a few frequencies, quantised to 12 bits.
    (work / "captures").mkdir()
    for f in range(4):
        wave_text = "".join(f"{round(2047 * math.sin(2 * math.pi * (50.3 + 17 * f) * i / 1024)) / 2048}\n"
                            for i in range(1024))
        (work / "captures" / f"capture{f}.txt").write_text(wave_text)
    (work / "block.txt").write_text(" ".join(f"{v:.6f}" for v in samples[:8]) + "\n")
    (work / "sweep.csv").write_text("".join(f"{x},{0.1 * x},{1.0 + 2.0 * x + 0.01 * x * x}\n" for x in range(11)))
    (work / "codes.txt").write_text("".join(f"{code}\n" for code in range(0, 4096, 400)))
    (work / "volts.txt").write_text("".join(f"{0.0008 * code + 0.001 * (code % 3)}\n" for code in range(0, 4096, 400)))
    (work / "six.txt").write_text("1 2 3 4 5 6\n")

    env = dict(os.environ, PATH=f"{bin_dir}{os.pathsep}{os.environ['PATH']}")
    for command in examples.splitlines():
        run(command, work, env=env, shell=True)

    command, message = failing.splitlines()
    done = run(command.removeprefix("$ "), work, env=env, expect_status=3, shell=True)
    expect(command, done.stderr, message + "\n")


def case_python(readme, checkout, bin_dir, work):
    text = section(readme, "Python")
    shell = indented(text)
    snippets = fenced(text, "python")
    if len(shell) < 4 or len(snippets) != 4:
        sys.exit("'Python' should hold the pip install, the export line, the lines that make wave.txt, "
                 "the report command, and four Python snippets (the routines, the measurements, a process "
                 "pool, Dask)")
    install, export, make_wave, report = shell[0], shell[1], shell[2], shell[3]
    python = os.environ.get("TOLVUXU_PYTHON", "/usr/bin/python3")
    base = dict(os.environ, MPLBACKEND="Agg", PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    for name in ("TOLVUXU_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH"):
        base.pop(name, None)

    # Installed with pip into a fresh virtual environment, from a copy of the package's folder; its
    # build takes the modules from this build rather than configuring one of its own.
    installed = fresh(work / "installed")
    shutil.copytree(checkout / "python", installed / "python",
                    ignore=shutil.ignore_patterns("tests", "__pycache__", "build", "*.egg-info"))
    run([python, "-m", "venv", "--system-site-packages", str(installed / "venv")], installed)
    for k, snippet in enumerate(snippets):
        (installed / f"snippet{k}.py").write_text(snippet)
    script = ("set -euo pipefail\n" + install + make_wave
              + "".join(f"python3 snippet{k}.py\n" for k in range(len(snippets))) + report + "test -s report.png\n")
    env = dict(base, PATH=f"{installed / 'venv' / 'bin'}{os.pathsep}{os.environ['PATH']}",
               TOLVUXU_CMAKE_BUILD_DIR=str(bin_dir.parent))
    done = run(script, installed, env=env, shell=True)
    for printed in ("kStatusFlatSignal nTOLVUX100_findStateHisto", "(16,) (16, 256)", "997.00 Hz, SINAD 73.05 dB, ENOB 11.84 bits",
                    "[2 3 4 5 6] [-95.5 -94.4 -92.3 -93.4 -94.4]", "PASSED: ", "5 kStatusFlatSignal", "(16,)\n"):
        if printed not in done.stdout:
            sys.exit(f"the Python snippets printed {done.stdout!r}, without {printed!r}")

    # From the checkout, without installing: a folder laid out as the checkout is after "Installing it".
    layout = fresh(work / "checkout")
    (layout / "python").symlink_to(checkout / "python")
    (layout / "build" / "library").mkdir(parents=True)
    (layout / "build" / "library" / "bin").symlink_to(bin_dir)
    check = "python3 -c 'import os, tolvuxu; assert tolvuxu.library.module._name == os.environ[\"TOLVUXU_LIBRARY\"]'\n"
    env = dict(base, PATH=f"{os.path.dirname(python)}{os.pathsep}{os.environ['PATH']}")
    run("set -euo pipefail\n" + export + check, layout, env=env, shell=True)


CASES = {
    "c-program": case_c_program,
    "cpp-program": case_cpp_program,
    "cmake-subproject": case_cmake_subproject,
    "tool-examples": case_tool_examples,
    "python": case_python,
}


def main() -> None:
    if len(sys.argv) != 5 or sys.argv[1] not in CASES:
        sys.exit(f"usage: {sys.argv[0]} {{{','.join(CASES)}}} README BUILD_BIN WORK_DIR")
    readme_path = Path(sys.argv[2]).resolve()
    CASES[sys.argv[1]](readme_path.read_text(), readme_path.parent, Path(sys.argv[3]).resolve(),
                       fresh(Path(sys.argv[4])))


if __name__ == "__main__":
    main()
