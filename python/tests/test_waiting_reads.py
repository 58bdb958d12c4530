"""A read that waits stays prompt: Ctrl-C raises KeyboardInterrupt within 200 ms with the
scans already copied, and close() from another thread ends the read within 200 ms.
The manual clock stands still, so the reads would otherwise wait their whole 15 s."""

import signal
import threading
import time

import numpy as np
import pytest

import axi
from axi import sim
from conftest import manual

RATE = 1000.0
PROMPT = 0.2  # seconds
BOARD = {"boards": [{"name": "W0", "subsystems": [
    {"type": 0, "element": 0, "channels": 2,
     "signals": {"0": {"shape": "ramp", "start": 0, "step": 1}}}]}]}


@pytest.fixture(autouse=True)
def board():
    manual(BOARD)


@pytest.fixture
def sigint_raises():
    earlier = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, earlier)


def continuous(ai):
    """A continuous run with 100 scans waiting: the read has those and waits for more."""
    ai.set_timing(RATE, 100)
    ai.start()
    sim.advance(0.1)
    return 100


def finite(ai):
    """A finite run of 15 s: nothing comes before its end."""
    ai.set_timing(RATE, 15000, axi.BufferMode.FINITE)
    return 0


def later(seconds, action):
    """Runs `action` on a timer thread; the returned list gets the time it ran."""
    when = []

    def run():
        when.append(time.monotonic())
        action()

    timer = threading.Timer(seconds, run)
    timer.start()
    return timer, when


@pytest.mark.parametrize("run", [continuous, finite])
def test_ctrl_c_ends_a_blocking_read_at_once_with_the_scans_copied(run, sigint_raises):
    main = threading.main_thread().ident
    with axi.AnalogInput("W0", channels=[0, 1]) as ai:
        ai.raw = True
        copied = run(ai)
        timer, sent = later(0.3, lambda: signal.pthread_kill(main, signal.SIGINT))
        with pytest.raises(KeyboardInterrupt) as caught:
            ai.read(20000, timeout=15)
        ended = time.monotonic()
        timer.join()
    assert ended - sent[0] < PROMPT
    data = caught.value.data
    assert data.shape == (2, copied)
    np.testing.assert_array_equal(data[0], np.arange(copied))


@pytest.mark.parametrize("run", [continuous, finite])
def test_close_from_another_thread_ends_a_waiting_read(run):
    ai = axi.AnalogInput("W0", channels=[0, 1])
    ai.raw = True
    copied = run(ai)
    timer, sent = later(0.3, ai.close)
    with pytest.raises(axi.AxiError) as caught:
        ai.read(20000, timeout=15)
    ended = time.monotonic()
    timer.join()
    assert ended - sent[0] < PROMPT
    assert caught.value.code == axi.Result.INVALID_TASK
    assert "closed while a read waited" in str(caught.value)
    assert caught.value.data.shape == (2, copied)
    assert ai.closed
    assert sim.live_objects()["subsystems"] == 0


def test_a_read_times_out_at_its_own_time_with_what_it_copied():
    # Time-outs are no longer whole seconds for a continuous run: 0.3 s is 0.3 s.
    with axi.AnalogInput("W0", channels=0) as ai:
        copied = continuous(ai)
        began = time.monotonic()
        with pytest.raises(axi.AxiTimeoutError) as caught:
            ai.read(1000, timeout=0.3)
        assert 0.3 <= time.monotonic() - began < 0.3 + PROMPT
    assert caught.value.data.shape == (1, copied)
