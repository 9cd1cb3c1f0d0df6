"""A refused block among many, in process pools and on Dask workers: the error pickles with its code
and function, so it fails its own task and the pool goes on, and blocks computed elsewhere carry the
in-process bits."""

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


@pytest.fixture(scope="module")
def dask_client():
    pytest.importorskip("dask.array")
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=40
    ) as cluster, distributed.Client(cluster) as client:
        yield client


# Debian's distributed starts tornado's loop in a way that tornado 6.2 deprecates.
quiet_tornado = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@quiet_tornado
def test_dask_blocks_on_two_worker_processes_give_the_in_process_bits(dask_client):
    import dask.array as da

    captures = da.from_array(np.delete(CAPTURES, 3, 0), chunks=(2, 64))
    means = captures.map_blocks(tolvuxu.mean, axis=-1, drop_axis=-1, dtype=np.float64).compute()
    spectra = captures.map_blocks(tolvuxu.power_spectrum, dtype=np.float64).compute()
    assert len(dask_client.scheduler_info()["workers"]) == 2
    assert means.view(np.uint64).tolist() == tolvuxu.mean(np.delete(CAPTURES, 3, 0)).view(np.uint64).tolist()
    assert (spectra.view(np.uint64) == tolvuxu.power_spectrum(np.delete(CAPTURES, 3, 0)).view(np.uint64)).all()


@quiet_tornado
def test_a_refused_dask_block_raises_the_error_at_the_client(dask_client):
    import dask.array as da

    captures = da.from_array(CAPTURES, chunks=(2, 64))
    levels = captures.map_blocks(lambda block: tolvuxu.state_levels(block, 20).low, drop_axis=-1, dtype=np.float64)
    with pytest.raises(TolvuxuError) as raised:
        levels.compute()
    assert raised.value.code is Status.kStatusFlatSignal and raised.value.function == "nTOLVUX100_findStateHisto"
