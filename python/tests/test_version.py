"""The version functions reached by their mangled names: the installed range, the order of the range
checks, the status each failure raises and the line the library prints for it; and the names and the
convention by which the package calls the Windows module."""

import ctypes

import pytest

import tolvuxu
from tolvuxu import Status, TolvuxuError, Version
from tolvuxu._library import VersionCode, bind_version_calls

CURRENT, OLDEST_COMPATIBLE = 0x1260C000, 0x01004000


def test_versions_of_the_loaded_library():
    assert tolvuxu.version() == Version(CURRENT, "18.6.0f0")
    assert tolvuxu.oldest_compatible_version() == Version(OLDEST_COMPATIBLE, "1.0.0a0")
    assert str(tolvuxu.version()) == "18.6.0f0"


PASSING = [
    ("exactly the installed range", OLDEST_COMPATIBLE, CURRENT),
    ("newest at the oldest compatible", 0x01000000, OLDEST_COMPATIBLE),
    ("oldest at the current", CURRENT, 0xFFFFFFFF),
    ("codes above 2^31 order as unsigned", OLDEST_COMPATIBLE, 0xFFFFFFFF),
    ("versions as the library returns them", tolvuxu.Version(OLDEST_COMPATIBLE, ""), tolvuxu.Version(CURRENT, "")),
]


@pytest.mark.parametrize("label, oldest, newest", PASSING, ids=[label for label, _, _ in PASSING])
def test_ranges_holding_the_library_pass_silently(capfd, label, oldest, newest):
    tolvuxu.check_version(oldest, newest, "calibration step")
    assert capfd.readouterr().err == ""


FAILING = [
    ("newest below the oldest compatible", 0x01000000, 0x01003FFF, Status.kStatusLibraryTooNew, "1.0.0d0 - 1.0.0d16383"),
    ("oldest above the current", 0x1260C001, 0xFFFFFFFF, Status.kStatusLibraryTooOld, "18.6.0f1 - 255.15.15f16383"),
    ("inverted range found first", 0xFFFFFFFF, 0x00000001, Status.kStatusBadVersionRange, "255.15.15f16383 - 0.0.0d1"),
]


@pytest.mark.parametrize("label, oldest, newest, code, desired", FAILING, ids=[label for label, *_ in FAILING])
@pytest.mark.parametrize("component", ["calibration step", None], ids=["named", "unnamed"])
def test_failed_checks_raise_the_code_and_print_one_line(capfd, label, oldest, newest, code, desired, component):
    with pytest.raises(TolvuxuError) as raised:
        tolvuxu.check_version(oldest, newest, component)
    assert raised.value.code == code and raised.value.function == "nTOLVUX100::compareVersion"
    who = "Component 'calibration step'" if component else "The calling component"
    assert capfd.readouterr().err == (
        f"[tolvuxu] version check failed with status = {int(code)}. {who} desires the range {desired} "
        "however the installed range is 1.0.0a0 - 18.6.0f0\n"
    )


@pytest.mark.parametrize(
    "arguments, error",
    [
        ((-1, CURRENT), ValueError),
        ((OLDEST_COMPATIBLE, 2**32), ValueError),
        (("1.0.0a0", CURRENT), TypeError),
        ((1.0, CURRENT), TypeError),
        ((OLDEST_COMPATIBLE, CURRENT, "calibration\0step"), ValueError),
        ((OLDEST_COMPATIBLE, CURRENT, b"calibration step"), TypeError),
    ],
    ids=["negative code", "code beyond 32 bits", "text", "float", "NUL in the component", "bytes component"],
)
def test_arguments_the_check_cannot_take_are_refused(arguments, error):
    with pytest.raises(error):
        tolvuxu.check_version(*arguments)


class _StandInModule:
    """Functions by name, as ctypes.CDLL hands them out: fresh function pointers whose argument and
    result types the package sets."""

    def __init__(self, functions):
        self._functions = functions

    def __getattr__(self, name):
        if name not in self._functions:
            raise AttributeError(f"no export {name}")
        return ctypes.CFUNCTYPE(None)(ctypes.cast(self._functions[name], ctypes.c_void_p).value)


def test_windows_module_is_called_by_msvc_names_with_the_result_in_the_callers_storage():
    # Stand-ins with the exports' convention made explicit: the result's storage first, handed back.
    version = ctypes.POINTER(VersionCode)
    status = ctypes.POINTER(ctypes.c_int32)
    query = ctypes.CFUNCTYPE(ctypes.c_void_p, version, status)
    checks = []

    def answer(code):
        def function(result, _status):
            result[0].code = code
            return ctypes.addressof(result.contents)

        return query(function)

    def compare(newest, oldest, status_word, component):
        checks.append((newest[0].code, oldest[0].code, component))
        status_word[0] = -50000

    def text(version_pointer, buffer):
        ctypes.memmove(buffer, f"code {version_pointer[0].code:#x}".encode() + b"\0", 16)

    functions = {
        "?getCurrentVersion@nTOLVUX100@@YA?AVtSSVersion@@AEAH@Z": answer(CURRENT),
        "?getOldestCompatibleVersion@nTOLVUX100@@YA?AVtSSVersion@@AEAH@Z": answer(OLDEST_COMPATIBLE),
        "?compareVersion@nTOLVUX100@@YAXAEBVtSSVersion@@0AEAHPEBD@Z": ctypes.CFUNCTYPE(
            None, version, version, status, ctypes.c_char_p
        )(compare),
    }
    platform = {"?toString@tSSVersion@@QEBAXPEAD@Z": ctypes.CFUNCTYPE(None, version, ctypes.c_void_p)(text)}
    calls = bind_version_calls(_StandInModule(functions), _StandInModule(platform), "msvc")

    status_word = ctypes.c_int32(-7)
    assert calls["getCurrentVersion"](ctypes.byref(status_word)).code == CURRENT
    assert calls["getOldestCompatibleVersion"](ctypes.byref(status_word)).code == OLDEST_COMPATIBLE
    calls["compareVersion"](
        ctypes.byref(VersionCode(1)), ctypes.byref(VersionCode(0xFFFFFFFF)), ctypes.byref(status_word), b"step"
    )
    assert checks == [(1, 0xFFFFFFFF, b"step")] and status_word.value == -50000
    buffer = ctypes.create_string_buffer(16)
    calls["versionText"](ctypes.byref(VersionCode(CURRENT)), buffer)
    assert buffer.value == b"code 0x1260c000"
