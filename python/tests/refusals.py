"""The check of a call that the library refuses: TolvuxuError carrying the stored code."""

import pytest

from tolvuxu import TolvuxuError


def assert_refused(call, code):
    with pytest.raises(TolvuxuError) as raised:
        call()
    assert raised.value.code == code
