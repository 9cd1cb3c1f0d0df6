"""The validation record of the loaded core module: what was checked and where, every check with its
result, as ``tolvux validate`` makes it."""

from __future__ import annotations

import ctypes
import os
from typing import NamedTuple

from ._library import PACKAGE_DIR
from ._measure_library import RecordCheck, RecordItem, ValidationOptions, check, measure_library, sized, text
from ._version import __version__


class RecordEntry(NamedTuple):
    """One line of the record's identification: ``key`` ("library"), ``label`` and ``value``."""

    key: str
    label: str
    value: str


class Check(NamedTuple):
    """One check: its section's key ("known_answers") and title, its name, whether it passed, and the detail."""

    section: str
    section_title: str
    name: str
    passed: bool
    detail: str


class ValidationRecord(NamedTuple):
    """A validation record: whether every check passed, the identification, the checks, and the record
    as text, as one JSON object, and as its one-line summary."""

    passed: bool
    items: tuple[RecordEntry, ...]
    checks: tuple[Check, ...]
    text: str
    json: str
    summary: str

    @property
    def failures(self) -> tuple[Check, ...]:
        """The checks that failed."""
        return tuple(entry for entry in self.checks if not entry.passed)


def validate(nist_folder: str | os.PathLike[str] | None = None) -> ValidationRecord:
    """Checks the loaded core module and makes its validation record.

    Parameters
    ----------
    nist_folder : str or path-like, optional
        The folder of the certified NIST StRD sets; default the package's own ``nist`` folder where
        it has one (a wheel's), else ``share/tolvuxu/nist`` beside the measurement library's folder.

    Returns
    -------
    ValidationRecord
        ``passed``, ``items`` (`RecordEntry` each), ``checks`` (`Check` each), and the record as
        ``text``, ``json`` and its last line ``summary``. A check that fails is part of the record,
        not an error.

    Raises
    ------
    MeasurementError
        When the record itself cannot be made.

    Examples
    --------
    >>> import tolvuxu
    >>> record = tolvuxu.validate()  # doctest: +SKIP
    >>> record.passed, record.summary  # doctest: +SKIP
    (True, 'PASSED: 282 checks, 282 passed, 0 failed')
    """
    lib = measure_library
    options = sized(ValidationOptions)
    lib.tolvm_validation_options_init_size(ctypes.byref(options), ctypes.sizeof(options))
    if nist_folder is None and (PACKAGE_DIR / "nist").is_dir():
        # A wheel carries the sets in the package's folder, not in a share/ beside its modules.
        nist_folder = PACKAGE_DIR / "nist"
    if nist_folder is not None:
        options.nist_folder = os.fsencode(nist_folder)
    options.caller = f"tolvuxu (Python) {__version__}".encode()
    handle = ctypes.c_void_p()
    check(lib.tolvm_validate(ctypes.byref(options), ctypes.byref(handle)))
    try:
        items = []
        for k in range(lib.tolvm_record_item_count(handle)):
            item = sized(RecordItem)
            check(lib.tolvm_record_item_at(handle, k, ctypes.byref(item)))
            items.append(RecordEntry(text(item.key), text(item.label), text(item.value)))
        checks = []
        for k in range(lib.tolvm_record_check_count(handle)):
            entry = sized(RecordCheck)
            check(lib.tolvm_record_check_at(handle, k, ctypes.byref(entry)))
            checks.append(Check(text(entry.section_key), text(entry.section_title), text(entry.name),
                                bool(entry.passed), text(entry.detail)))
        return ValidationRecord(
            bool(lib.tolvm_record_passed(handle)), tuple(items), tuple(checks), text(lib.tolvm_record_text(handle)),
            text(lib.tolvm_record_json(handle)), text(lib.tolvm_record_summary(handle)),
        )
    finally:
        lib.tolvm_record_free(handle)
