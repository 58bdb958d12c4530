"""Continuous runs with the default buffers at 10 kHz: a reader that pauses 1.5 s loses
nothing; one that pauses 5 s gets every scan before the gap, then an OverrunError. The
pause is the manual clock moving while nothing reads. Callbacks get every block in
order on the package's thread; an exception of theirs comes back from the next call."""

import threading

import numpy as np
import pytest

import axi
from axi import sim
from conftest import manual

RATE = 10000.0
BUFFER = 1000  # scans per driver buffer: 0.1 s
BOARD = {"boards": [{"name": "C0", "subsystems": [
    {"type": 0, "element": 0, "channels": 2,
     "signals": {"0": {"shape": "ramp", "start": 0, "step": 1},
                 "1": {"shape": "ramp", "start": 7, "step": 2}}}]}]}


@pytest.fixture(autouse=True)
def board():
    manual(BOARD)


def ramp(first, count, start=0, step=1):
    return (start + step * np.arange(first, first + count)) % 2**16


def open_run():
    ai = axi.AnalogInput("C0", channels=[0, 1])
    ai.raw = True
    ai.set_timing(RATE, BUFFER)  # default buffers: at least 2 s of data
    ai.start()
    return ai


def read_blocks(ai, count, advance=True):
    blocks = []
    for _ in range(count):
        if advance:
            sim.advance(BUFFER / RATE)
        blocks.append(ai.read(BUFFER, timeout=5))
    return blocks


def assert_in_order(blocks):
    data = np.concatenate(blocks, axis=1)
    np.testing.assert_array_equal(data[0], ramp(0, data.shape[1]))
    np.testing.assert_array_equal(data[1], ramp(0, data.shape[1], 7, 2))
    return data.shape[1]


def test_a_pause_of_one_and_a_half_seconds_loses_nothing():
    with open_run() as ai:
        blocks = read_blocks(ai, 5)
        pause(1.5)
        blocks += read_blocks(ai, 15, advance=False)  # what waited
        blocks += read_blocks(ai, 10)
        ai.stop()
    assert assert_in_order(blocks) == 30 * BUFFER


def pause(seconds):
    """The clock moves while nothing reads; returns once the library has queued every
    buffer of it (it gives each back to the driver right after queuing its scans)."""
    sim.clear_log()
    sim.advance(seconds)
    while sim.call_log().count("vxDaPutBuffer(") < seconds * RATE / BUFFER:
        pass


def test_a_pause_of_five_seconds_delivers_every_scan_before_the_gap_then_overruns():
    with open_run() as ai:
        blocks = read_blocks(ai, 5)
        pause(5.0)
        with pytest.raises(axi.OverrunError) as caught:
            while True:
                blocks.append(ai.read(BUFFER, timeout=5))
        blocks.append(caught.value.data)
        # The run was stopped at the gap: nothing more comes.
        assert ai.read(BUFFER, timeout=5).shape == (2, 0)
    # Every scan the board made before the gap: the 5 blocks and the 5 s of the pause.
    assert assert_in_order(blocks) == 5 * BUFFER + 5 * RATE
    error = caught.value
    assert isinstance(error, axi.AxiError) and error.result is axi.Result.OVERRUN
    assert "the reader fell behind (by 5 s or more)" in str(error)
    assert "buffer_seconds" in str(error)
    assert (error.behind_seconds, error.slack_seconds) == (5.0, 2.0)


def test_more_slack_can_be_asked_for():
    with axi.AnalogInput("C0", channels=0) as ai:
        ai.set_timing(RATE, BUFFER, buffer_seconds=6.0)
        ai.start()
        sim.advance(5.0)
        data = ai.read(50 * BUFFER, timeout=5)
        ai.stop()
    np.testing.assert_array_equal(data[0], np.arange(50 * BUFFER) / 2**16 * 20.0 - 10.0)


def collect(ai, n, until):
    """Registers a callback that keeps its blocks; `until` blocks set the event."""
    blocks = []
    done = threading.Event()
    threads = set()

    def callback(block):
        threads.add(threading.current_thread())
        blocks.append(block)
        if len(blocks) == until:
            done.set()

    ai.on_samples(n, callback)
    return blocks, done, threads


def test_callbacks_get_every_block_in_order_on_the_packages_thread():
    with open_run() as ai:
        blocks, done, threads = collect(ai, 250, until=40)
        for _ in range(10):
            sim.advance(BUFFER / RATE)
        assert done.wait(10)
        ai.stop()
        with pytest.raises(RuntimeError, match="on_samples"):
            ai.on_samples(250, lambda block: None) or ai.read(10)  # refused while set
    assert [b.shape for b in blocks] == [(2, 250)] * 40
    assert assert_in_order(blocks) == 10 * BUFFER
    assert threading.current_thread() not in threads and len(threads) == 1


def test_an_exception_of_a_callback_comes_back_from_the_next_call():
    with open_run() as ai:
        raised = threading.Event()
        seen = []

        def callback(block):
            seen.append(block)
            if len(seen) == 3:
                raised.set()
                raise ZeroDivisionError("in the callback")

        ai.on_samples(BUFFER, callback)
        sim.advance(1.0)
        assert raised.wait(10)
        with pytest.raises(ZeroDivisionError, match="in the callback"):
            ai.stop()  # it waits for the callback, stops, then raises its exception
        ai.check_status()  # raised once only
    assert len(seen) == 3  # no callbacks after the one that raised
