"""The compiled 1-D calls (`_fast`), when this package has them, bound to the module loaded through ctypes.

The extension is looked for in this order, and the first place that names one is the only one tried:

1. the file that the environment variable ``TOLVUXU_FAST`` names (a build tree's copy; an empty
   value means none, and every call goes through ctypes);
2. ``tolvuxu._fast`` in this package's own folder, as a wheel carries it.

Without it (a checkout used through PYTHONPATH without building, or a platform where it is not
built) `fast` is None and every call goes through ctypes, with the same results and refusals: the
extension serves only 1-D arrays that need no conversion, and hands every other case back.
"""

from __future__ import annotations

import ctypes
import importlib.machinery
import importlib.util
import os
from types import ModuleType
from typing import Any

from ._library import library
from ._status import TolvuxuError

# In the order that _fast.c's bind() takes them.
_BOUND = (
    "nTOLVUX100_doubleMean",
    "nTOLVUX100_int32Mean",
    "nTOLVUX100_populationStandardDeviation",
    "nTOLVUX100_doubleDutyCycleWithThreshold",
    "nTOLVUX100_estimateDC",
    "nTOLVUX100_estimateACDC",
    "nTOLVUX100_realFFT",
    "nTOLVUX100_computeSpectrum",
    "nTOLVUX100_hanning",
    "nTOLVUX100_findStateHisto",
    "nTOLVUX100_genCosWin",
    "nTOLVUX100_linearFitCoefFor",
    "nTOLVUX100_polyfit",
)


def _load() -> ModuleType | None:
    named = os.environ.get("TOLVUXU_FAST")
    if named is not None:
        if not named:
            return None
        # Loaded from the named file; a file that does not load is an error, not a silent fallback.
        loader = importlib.machinery.ExtensionFileLoader("tolvuxu._fast", named)
        location = importlib.util.spec_from_file_location("tolvuxu._fast", named, loader=loader)
        assert location is not None
        module = importlib.util.module_from_spec(location)
        loader.exec_module(module)
        return module
    try:
        from . import _fast  # type: ignore[attr-defined]
    except ImportError:
        return None
    module = _fast
    return module


def _bind(module: ModuleType | None) -> Any:
    if module is None:
        return None
    addresses = tuple(ctypes.cast(getattr(library, name), ctypes.c_void_p).value for name in _BOUND)
    module.bind(TolvuxuError, addresses)
    return module


# The extension, or None; the routines look it up here on every call, so a test can set it to None.
fast: Any = _bind(_load())


def result_type(routine: str, named: type) -> None:
    """Tells the extension the named tuple of a routine's results, which it then returns."""
    if fast is not None:
        fast.result_type(routine, named)
