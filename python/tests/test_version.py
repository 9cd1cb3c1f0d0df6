"""The version functions reached by their mangled names: the installed range, the order of the range
checks, the status each failure raises and the line the library prints for it."""

import pytest

import tolvuxu
from tolvuxu import Status, TolvuxuError, Version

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
