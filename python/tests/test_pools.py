"""A refused block among many, in process pools: the error pickles with its code and function, so it
fails its own task and the pool goes on."""

import multiprocessing
import pickle
from concurrent.futures import ProcessPoolExecutor

import numpy as np
import pytest

import tolvuxu
from tolvuxu import Status, TolvuxuError

# Two-level captures with one flat one among them, which the state levels refuse.
CAPTURES = np.where(np.arange(64) % 16 < 8, 0.25, 3.0) + 0.001 * np.arange(5)[:, None]
CAPTURES[3] = 1.5


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
@pytest.mark.parametrize("code", [Status.kStatusFlatSignal, -7], ids=["library code", "unknown code"])
def test_errors_pickle_with_their_code_and_function(protocol, code):
    error = TolvuxuError(code, "nTOLVUX100_findStateHisto")
    copy = pickle.loads(pickle.dumps(error, protocol))
    assert type(copy) is TolvuxuError and copy.code == code and type(copy.code) is type(error.code)
    assert copy.function == error.function and str(copy) == str(error)


def test_a_refused_capture_fails_its_own_task_in_a_process_pool():
    with ProcessPoolExecutor(max_workers=2, mp_context=multiprocessing.get_context("fork")) as pool:
        futures = [pool.submit(tolvuxu.state_levels, capture, 20) for capture in CAPTURES]
        outcomes = [future.exception() or future.result() for future in futures]
    error = outcomes.pop(3)
    assert isinstance(error, TolvuxuError) and error.code is Status.kStatusFlatSignal
    assert error.function == "nTOLVUX100_findStateHisto"
    assert [levels.low for levels in outcomes] == [tolvuxu.state_levels(c, 20).low for c in np.delete(CAPTURES, 3, 0)]
