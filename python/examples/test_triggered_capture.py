"""Tests of triggered_capture.py on the simulated board, as a user would test their own
program: the fixtures of axi.testing drive the trigger, stall the board's buffers into an
overrun and make a driver call fail, and the tests assert what the program does."""

import numpy as np
import pytest

from triggered_capture import CaptureError, Overrun, TriggeredCapture

# Channel 0 a 5 V triangle of 1 Hz: at 1 kHz it rises 0.02 V a scan from 0 V at time 0,
# so a sample tells the tick it was taken at.
BOARD = {
    "clock": "manual",
    "boards": [{"name": "BENCH", "subsystems": [
        {"type": 0, "element": 0, "channels": 2,
         "signals": {"0": {"shape": "triangle", "amplitude": 5, "frequency": 1}}}]}],
}
STEP = 0.02  # volts per scan
CODE = 20 / 65536  # one code of the -10..10 V range


def test_the_capture_begins_at_the_trigger(axi_sim, axi_board):
    axi_board(BOARD)
    capture = TriggeredCapture(samples=200)
    capture.arm()
    axi_sim.advance(0.05)  # ticks 0..50 pass: the run waits
    axi_sim.trigger()  # tick 51 is the first scan
    axi_sim.advance(0.3)
    data = capture.collect(timeout=5)
    assert data.shape == (1, 200)
    assert data[0, 0] == pytest.approx(51 * STEP, abs=CODE)
    assert data[0, -1] == pytest.approx(250 * STEP, abs=CODE)


def test_a_scenario_can_give_the_trigger(axi_sim, axi_board):
    axi_board(dict(BOARD, scenario=[
        {"at": 0.1, "event": "trigger", "board": "BENCH", "type": 0}]))
    capture = TriggeredCapture(samples=100)
    capture.arm()
    axi_sim.advance(0.25)
    assert capture.collect(timeout=5)[0, 0] == pytest.approx(101 * STEP, abs=CODE)
    assert 'vxSimTrigger("BENCH", 0, 0) = 0' in axi_sim.call_log()


def test_without_a_trigger_the_capture_times_out(axi_sim, axi_board):
    axi_board(BOARD)
    capture = TriggeredCapture(samples=100)
    capture.arm()
    axi_sim.advance(1.0)
    with pytest.raises(CaptureError) as caught:
        capture.collect(timeout=1)
    assert "time" in str(caught.value).lower()


def test_an_overrun_is_reported_with_the_scans_before_it(axi_sim, axi_board):
    axi_board(BOARD)
    capture = TriggeredCapture(samples=2000)  # ten buffers of 100 scans
    capture.arm()
    axi_sim.trigger()
    # For 1.5 s nothing the board finishes reaches the program, so no buffer goes back:
    # the tenth fills at 1.0 s and the next scan is lost. Then it hears of it all.
    axi_sim.stall(1.5)
    axi_sim.advance(2.0)
    with pytest.raises(Overrun) as caught:
        capture.collect(timeout=5)
    data = caught.value.data
    assert data.shape == (1, 1000)
    # Every scan before the gap, in order: the triangle never jumps.
    assert data[0, 0] == pytest.approx(0.0, abs=CODE)
    assert np.abs(np.diff(data[0])).max() == pytest.approx(STEP, abs=2 * CODE)


def test_a_driver_failure_while_arming_is_reported(axi_sim, axi_board):
    axi_board(BOARD)
    axi_sim.fail_call("vxDaStart", 6)
    capture = TriggeredCapture()
    with pytest.raises(CaptureError) as caught:
        capture.arm()
    assert caught.value.code == 6


def test_a_driver_failure_during_the_run_is_reported(axi_sim, axi_board):
    axi_board(BOARD)
    capture = TriggeredCapture(samples=300)
    capture.arm()
    axi_sim.trigger()
    axi_sim.fail_call("vxDaGetBuffer", 1, skip=1)
    axi_sim.advance(0.5)
    with pytest.raises(CaptureError) as caught:
        capture.collect(timeout=5)
    assert caught.value.code == 1
