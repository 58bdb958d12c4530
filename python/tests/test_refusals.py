"""Settings the board does not offer are refused with a ValueError that names the
argument, the value and what is allowed, before anything reaches the library: the
driver's call log stays empty. (The library's own parsers are lenient: they would read
"1abc" as channel 1.)"""

import math
import warnings

import numpy as np
import pytest

import axi
from axi import sim
from conftest import manual

BOARD = {
    "boards": [
        {
            "name": "CHK",
            "subsystems": [
                {"type": 0, "element": 0, "channels": 4, "gains": [1, 2, 4],
                 "clock": {"base": 1e6, "min": 1.0, "max": 1e5}},
                {"type": 1, "element": 0, "channels": 2, "clock": {"base": 1e6, "min": 1.0, "max": 1e5}},
                {"type": 3, "element": 0, "lines": 8},
                {"type": 5, "element": 0},
            ],
        }
    ]
}


@pytest.fixture(autouse=True)
def board():
    manual(BOARD)


def ai_task():
    return axi.AnalogInput("CHK", channels="0:1")


def ao_task(raw=False):
    ao = axi.AnalogOutput("CHK", channels=0)
    ao.raw = raw
    return ao


def timed_ai():
    ai = ai_task()
    ai.set_timing(1000.0, 100)
    return ai


ALLOWED_CHANNELS = "it has channels 0..3"
GRAMMAR = "numbers and LOW:HIGH ranges joined by commas"

# (id, task maker, action, words the message must hold)
REFUSALS = [
    # Channel texts the library would read as other channels.
    ("minus one", ai_task, lambda t: t.select_channels("-1"), ["channels='-1'", "'-1'", GRAMMAR]),
    ("trailing letters", ai_task, lambda t: t.select_channels("1abc"), ["'1abc'", GRAMMAR]),
    ("semicolon", ai_task, lambda t: t.select_channels("1;2"), ["'1;2'", GRAMMAR]),
    ("fraction", ai_task, lambda t: t.select_channels("1.9"), ["'1.9'", GRAMMAR]),
    ("hexadecimal", ai_task, lambda t: t.select_channels("0x2"), ["'0x2'", GRAMMAR]),
    ("double range", ai_task, lambda t: t.select_channels("1:2:3"), ["'1:2:3'", "LOW:HIGH"]),
    ("dash range", ai_task, lambda t: t.select_channels("0-3"), ["'0-3'", GRAMMAR]),
    ("empty item", ai_task, lambda t: t.select_channels("1,,2"), ["'1,,2'", GRAMMAR]),
    ("empty text", ai_task, lambda t: t.select_channels(""), ["channels=''", "no channel"]),
    ("backwards", ai_task, lambda t: t.select_channels("3:1"), ["'3:1'", "backwards"]),
    ("past the board", ai_task, lambda t: t.select_channels("0:4"),
     ["channels='0:4'", "channel 4", ALLOWED_CHANNELS]),
    ("number past the board", ai_task, lambda t: t.select_channels([0, 7]),
     ["channel 7", ALLOWED_CHANNELS]),
    ("negative number", ai_task, lambda t: t.select_channels(-1), ["channels=-1", "0..2147483647"]),
    ("fractional number", ai_task, lambda t: t.select_channels([1.5]), ["channels=[1.5]", "whole"]),
    ("gain of a missing channel", ai_task, lambda t: t.set_channel_gain(9, 1),
     ["channel=9", ALLOWED_CHANNELS]),
    # Gains and ranges.
    ("fractional gain", ai_task, lambda t: t.select_channels(0, gain=2.5), ["gain=2.5", "whole"]),
    ("wrapping gain", ai_task, lambda t: t.select_channels(0, gain=2**32 + 2),
     ["gain=4294967298", "1..2147483647"]),
    ("negative gain", ai_task, lambda t: t.select_channels(0, gain=-1), ["gain=-1", "1..2147483647"]),
    ("gain not offered", ai_task, lambda t: t.select_channels(0, gain=3),
     ["gain=3", "its gains are 1, 2, 4"]),
    ("range not offered", ai_task, lambda t: t.select_channels(0, range=(-5, 5)),
     ["range=(-5, 5)", "its ranges are (-10, 10)"]),
    ("range upside down", ai_task, lambda t: t.select_channels(0, range=(10, -10)),
     ["range=(10, -10)", "low below high"]),
    ("range not a pair", ai_task, lambda t: t.select_channels(0, range=5.0), ["range=5.0", "(low, high)"]),
    # Timing.
    ("rate above the clock", ai_task, lambda t: t.set_timing(1e7, 100),
     ["rate=10000000.0", "outside the clock's limits", "1 Hz to 100000 Hz"]),
    ("rate below the clock", ai_task, lambda t: t.set_timing(0.01, 100),
     ["rate=0.01", "1 Hz to 100000 Hz"]),
    ("rate 0", ai_task, lambda t: t.set_timing(0.0, 100), ["rate=0.0", "above 0 Hz"]),
    ("rate NaN", ai_task, lambda t: t.set_timing(math.nan, 100), ["rate=nan", "above 0 Hz"]),
    ("no buffers", ai_task, lambda t: t.set_timing(1000.0, 100, buffers=0), ["buffers=0", "1..4294967295"]),
    ("negative buffers", ai_task, lambda t: t.set_timing(1000.0, 100, buffers=-1), ["buffers=-1"]),
    ("unknown buffer mode", ai_task, lambda t: t.set_timing(1000.0, 100, 99),
     ["buffer_mode=99", "BufferMode.FINITE, BufferMode.CONTINUOUS"]),
    ("resend on an input", ai_task, lambda t: t.set_timing(1000.0, 100, axi.BufferMode.RESEND),
     ["buffer_mode=", "BufferMode.FINITE, BufferMode.CONTINUOUS"]),
    ("no samples", ai_task, lambda t: t.set_timing(1000.0, 0), ["samples_per_channel=0"]),
    ("unknown clock", ai_task, lambda t: t.set_timing(1000.0, 100, clock=7), ["clock=7", "ClockMode."]),
    ("unknown sync", ai_task, lambda t: t.set_timing(1000.0, 100, sync=9), ["sync=9", "SyncMode."]),
    ("negative time-out", timed_ai, lambda t: t.read(10, timeout=-1), ["timeout=-1", "0 s or more"]),
    # Triggers and the clock: values a C parameter would truncate or wrap.
    ("fractional trigger type", ai_task, lambda t: t.set_trigger(1.5), ["type=1.5", "whole"]),
    ("trigger level NaN", ai_task, lambda t: t.set_trigger(axi.TriggerType.THRESHOLD, level=math.nan),
     ["level=nan", "finite"]),
    ("negative post-trigger scans", ai_task,
     lambda t: t.set_reference_trigger(axi.TriggerType.EXTERNAL, post_trigger_scans=-1),
     ["post_trigger_scans=-1", "0..4294967295"]),
    ("fractional scan count", ai_task, lambda t: t.set_triggered_scan(True, 2.5),
     ["scan_count=2.5", "whole"]),
    ("negative retrigger frequency", ai_task, lambda t: t.set_triggered_scan(True, 2, frequency=-5),
     ["frequency=-5", "0 or more"]),
    ("threshold channel past the C int", ai_task, lambda t: t.set_trigger_threshold_channel(2**31),
     ["channel=2147483648", "-2147483648..2147483647"]),
    ("negative clock divider", ai_task, lambda t: t.set_clock(divider=-1), ["divider=-1"]),
    ("clock frequency infinite", ai_task, lambda t: t.set_clock(frequency=math.inf),
     ["frequency=inf", "finite"]),
    # Sensor settings and counters.
    ("channel option of a missing channel", ai_task, lambda t: t.set_channel_option(9),
     ["channel=9", ALLOWED_CHANNELS]),
    ("fractional shunt channel", ai_task, lambda t: t.set_shunt_resistor(1.5, True),
     ["channel=1.5", "whole"]),
    ("excitation NaN", ai_task, lambda t: t.strain_settings(0, 1, 0, math.nan, [1.0] * 6),
     ["excitation_voltage=nan", "finite"]),
    ("five strain parameters", ai_task, lambda t: t.strain_settings(0, 1, 0, 2.5, [1.0] * 5),
     ["params=", "6 numbers are needed, not 5"]),
    ("RTD coefficient infinite", ai_task, lambda t: t.rtd_settings(0, 1, 0, [1, 2, math.inf, 4], 0),
     ["coefficients=", "finite"]),
    ("negative counter time-out", lambda: axi.Counter("CHK"), lambda t: t.read(timeout=-1),
     ["timeout=-1", "0 s or more"]),
    ("pulse width NaN", lambda: axi.Counter("CHK"), lambda t: t.rate_mode(100.0, math.nan),
     ["pulse_width=nan", "finite"]),
    ("negative measure edge", lambda: axi.Counter("CHK"), lambda t: t.measure_mode(-1, 0),
     ["start_edge=-1", "0..4294967295"]),
    # Values out of what the outputs take.
    ("volts above the range", ao_task, lambda t: t.write([12.0]), ["12 V", "range -10..10 V"]),
    ("volts below the range", ao_task, lambda t: t.write([[0.0, -10.5]]), ["-10.5 V", "sample 1"]),
    ("volts NaN", ao_task, lambda t: t.write([math.nan]), ["nan V"]),
    ("codes with volts", ao_task, lambda t: t.write(np.array([5], dtype=np.uint16)), ["raw = True"]),
    ("code past the resolution", lambda: ao_task(raw=True), lambda t: t.write([70000]),
     ["code 70000", "0..65535"]),
    ("port value past the lines", lambda: axi.DigitalOutput("CHK"), lambda t: t.write(300),
     ["value=300", "8 lines", "0..255"]),
    ("negative port value", lambda: axi.DigitalOutput("CHK"), lambda t: t.write(-1), ["value=-1", "0..255"]),
]


@pytest.mark.parametrize("make, action, words", [r[1:] for r in REFUSALS], ids=[r[0] for r in REFUSALS])
def test_a_refused_setting_names_itself_and_reaches_nothing(make, action, words):
    with make() as task:
        sim.clear_log()
        with pytest.raises(ValueError) as caught:
            action(task)
        assert sim.call_log() == ""
    message = str(caught.value)
    for word in words:
        assert word in message, message


def test_a_refused_channel_text_at_creation_leaves_no_task_open():
    with pytest.raises(ValueError, match="'1abc'"):
        axi.AnalogInput("CHK", channels="1abc")
    assert axi.open_tasks() == []
    assert sim.live_objects()["subsystems"] == 0


def test_the_grammar_selects_exactly_what_it_says():
    with axi.AnalogInput("CHK") as ai:
        assert ai.select_channels(" 0:2 , 3") == 4
        assert ai.select_channels([3, 3]) == 2  # repeated channels stay repeated
        assert sim.call_log().count("vxDaSetRange(") == 2


def test_an_integer_array_takes_only_raw_codes():
    with timed_ai() as ai:
        sim.clear_log()
        with pytest.raises(TypeError, match="raw = True"):
            ai.read(out=np.zeros((2, 100), dtype=np.uint16))
        assert sim.call_log() == ""


def test_an_approximate_rate_is_set_with_a_warning_and_kept_on_the_task():
    with ai_task() as ai:
        with pytest.warns(axi.CoercionWarning) as caught:
            actual = ai.set_timing(30000.0, 100)
        # The clock divides 1 MHz by a whole number: 1e6 / 33.
        assert actual == pytest.approx(1e6 / 33)
        assert ai.rate == actual
        assert f"{actual:.10g} Hz" in str(caught[0].message)
        assert "rate=30000.0" in str(caught[0].message)
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            assert ai.set_timing(1000.0, 100) == ai.rate == 1000.0  # exact: no warning
