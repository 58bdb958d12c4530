"""Task life, board and subsystem properties as plain data, and failures as AxiError
with the library's code and text."""

import numpy as np
import pytest

import axi
from axi import sim
from axi._capi import library


def invalid_task_code(handle):
    """What the library answers for a task handle (1021 once the task is closed)."""
    import ctypes

    return library().AxiCheckStatus(ctypes.byref(ctypes.c_int(handle)))


def test_a_task_is_closed_when_its_with_block_raises():
    with pytest.raises(RuntimeError, match="inside the block"):
        with axi.AnalogInput("SIM0", channels="0:1") as ai:
            handle = ai.handle
            raise RuntimeError("inside the block")
    assert ai.closed
    assert invalid_task_code(handle) == axi.Result.INVALID_TASK
    assert axi.open_tasks() == []
    # The subsystem is free again.
    with axi.AnalogInput("SIM0", channels=0) as again:
        assert again.read(1).shape == (1, 1)
        assert sim.live_objects()["subsystems"] == 1
    assert sim.live_objects() == {"boards": 0, "subsystems": 0, "buffers": 0, "lists": 0}


def test_a_closed_task_answers_invalid_task():
    ai = axi.AnalogInput("SIM0", channels=0)
    ai.close()
    ai.close()  # a second close does nothing
    with pytest.raises(axi.AxiError) as caught:
        ai.read(1)
    assert caught.value.code == axi.Result.INVALID_TASK


def test_a_new_task_on_the_same_subsystem_replaces_the_old_one():
    first = axi.DigitalInput("SIM0")
    second = axi.DigitalInput("SIM0")
    assert first.closed and not second.closed
    assert axi.open_tasks() == [second]
    second.close()


def unreported_channel_count():
    sim.set_capability("SIM0", axi.SubsystemType.ANALOG_INPUT, 0, 150, 0)
    return axi.AnalogInput("SIM0", channels=99)


@pytest.mark.parametrize(
    "action, code, function",
    [
        (lambda: axi.AnalogInput("NO SUCH BOARD"), 2, "AxiCreateTask"),  # the driver's code
        (lambda: axi.DigitalInput("SIM0").set_timing(1000.0, 10, 1), 1016, "AxiSetTiming"),
        # A channel the package cannot check (the driver does not say how many it has)
        # is refused by the driver when it is given the channel list.
        (lambda: unreported_channel_count().set_timing(1000.0, 10), 11, "AxiSetTiming"),
        (lambda: axi.AnalogOutput("SIM0", channels="0:1").write(np.zeros(3)), 1014,
         "AxiWriteDblData2D"),
    ],
    ids=["unknown board", "no timed I/O", "bad channel", "channel count"],
)
def test_failures_raise_the_library_code_and_text(action, code, function):
    with pytest.raises(axi.AxiError) as caught:
        action()
    error = caught.value
    assert (error.code, error.function) == (code, function)
    assert error.text == axi.error_text(code) != ""
    assert str(error) == f"{function}: error {code}: {error.text}"


def test_a_timeout_is_also_a_timeout_error():
    sim.set_clock(True)  # nothing arrives while the clock stands still
    with axi.AnalogInput("SIM0", channels=0) as ai:
        ai.set_timing(1000.0, 10)
        with pytest.raises(TimeoutError) as caught:
            ai.read(timeout=0)
    assert caught.value.result is axi.Result.TIMEOUT


def test_a_pending_driver_fault_surfaces_from_the_next_call():
    sim.fail_call("vxDaConfig", 5)
    with axi.DigitalOutput("SIM0") as dout:
        with pytest.raises(axi.AxiError) as caught:
            dout.write(1)  # the first write configures the port
    assert caught.value.code == 5
    assert caught.value.result is None  # a driver code, not one of the library's


def test_a_bad_description_raises_with_the_simulators_reason():
    with pytest.raises(sim.SimError) as caught:
        sim.load_description({"boards": [{"name": "X", "subsystems": [{"type": 0, "chanels": 2}]}]})
    assert caught.value.code == 4
    assert "chanels" in caught.value.text


def test_boards_and_their_properties_are_plain_data():
    sim.load_description({"boards": [
        {"name": "BENCH1", "model": "KR1108", "text": "Bench", "text2": "rev C", "serial": 42,
         "subsystems": [{"type": 0, "element": 0, "channels": 8, "values": {"105": [[0, 0], [3, 0]]},
                         "clock": {"base": 1e6, "min": 1.0, "max": 1e5}}]},
        {"name": "BENCH2", "subsystems": [{"type": 2, "element": 0, "lines": 8}]},
    ]})
    assert axi.board_names() == ["BENCH1", "BENCH2"]
    assert axi.boards()[0] == axi.BoardInfo("BENCH1", "KR1108", "Bench", "rev C", 42)
    with axi.AnalogInput("BENCH1", channels="0:2") as ai:
        assert ai.board.serial_number == 42
        assert ai.channel_list_properties() == axi.ChannelListProperties(256, 3)
        clock = ai.clock_properties()
        assert (clock.base_frequency, clock.frequency_min, clock.frequency_max) == (1e6, 1.0, 1e5)
        assert ai.capability_values(axi.Capability.THRESHOLD_CHANNELS) == [(0.0, 0.0), (3.0, 0.0)]
        assert ai.set_clock(frequency=2000.0) == axi.ClockSettings(2000.0, 1, True)
        # A board's properties are read beside an open task without disturbing it.
        assert axi.board_info("BENCH1").model == "KR1108"
        assert not ai.closed
        assert ai.trigger_properties().software


def test_simultaneous_start_starts_the_tasks_together():
    sim.set_clock(True)
    with axi.AnalogInput("SIM0", channels=0) as ai, axi.AnalogOutput("SIM0", channels=0) as ao:
        ai.set_timing(1000.0, 10)
        ao.set_timing(1000.0, 10)
        ao.write(np.full(10, 2.5))
        axi.simultaneous_start(ai, ao)
        log = sim.call_log()
        assert log.count("vxDaStartSimultaneousStartList(") == 1
        assert "vxDaStart(" not in log
        sim.advance(0.01)
        assert ai.read(10).shape == (1, 10)
        assert sim.last_output("SIM0", axi.SubsystemType.ANALOG_OUTPUT, 0, 0) == 40960


def test_a_task_nobody_closed_is_closed_when_it_is_collected():
    import gc

    handle = axi.DigitalInput("SIM0").handle
    gc.collect()
    assert invalid_task_code(handle) == axi.Result.INVALID_TASK
