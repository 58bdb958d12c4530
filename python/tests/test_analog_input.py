"""Analog input through the package on the manual clock: finite and continuous runs
compared sample by sample with the described ramps, raw codes and volts."""

import numpy as np
import pytest

import axi
from axi import sim
from conftest import manual

RATE = 1000.0
QUEUE_DONE = 1128  # the driver's message for a run that ran out of buffers
RESOLUTION = 16

# Ramps count raw codes per sample of each channel since the run's start.
RAMPS = {
    "boards": [
        {
            "name": "R0",
            "subsystems": [
                {
                    "type": 0,
                    "element": 0,
                    "channels": 4,
                    "resolution": RESOLUTION,
                    "encoding": 200,
                    "range": [-10.0, 10.0],
                    "signals": {
                        "0": {"shape": "ramp", "start": 0, "step": 1},
                        "1": {"shape": "ramp", "start": 1000, "step": 3},
                        "3": {"shape": "ramp", "start": 65530, "step": 1},
                    },
                }
            ],
        }
    ]
}
RAMP_STARTS_STEPS = {0: (0, 1), 1: (1000, 3), 3: (65530, 1)}


def ramp_codes(channel, first, count):
    start, step = RAMP_STARTS_STEPS[channel]
    return (start + step * np.arange(first, first + count)) % 2**RESOLUTION


def volts(codes):
    return codes / 2**RESOLUTION * 20.0 - 10.0


@pytest.fixture(autouse=True)
def ramp_board():
    manual(RAMPS)


def open_ramps(raw=False):
    ai = axi.AnalogInput("R0", channels=[0, 1, 3])
    ai.raw = raw
    return ai


@pytest.mark.parametrize("raw", [True, False], ids=["codes", "volts"])
def test_a_finite_scan_matches_the_ramps_sample_by_sample(raw):
    samples = 300
    with open_ramps(raw) as ai:
        assert ai.set_timing(RATE, samples, axi.BufferMode.FINITE) == RATE
        # The finite read waits for its buffer; the clock moves on a thread meanwhile.
        with sim.running_clock(0.01):
            data = ai.read()
    assert data.shape == (3, samples)
    assert data.dtype == (np.uint16 if raw else np.float64)
    for row, channel in enumerate((0, 1, 3)):
        expected = ramp_codes(channel, 0, samples)  # channel 3 wraps past 65535
        np.testing.assert_array_equal(data[row], expected if raw else volts(expected))


def test_a_continuous_run_delivers_every_block_in_order():
    samples = 100
    blocks = []
    with open_ramps(raw=True) as ai:
        ai.set_timing(RATE, samples, axi.BufferMode.CONTINUOUS, buffers=3)
        ai.start()
        sim.advance(samples / RATE)
        # Eight blocks through three recycled driver buffers; one buffer fills per block read.
        for block in ai.blocks(count=8):
            blocks.append(block)
            sim.advance(samples / RATE)
        # Two more buffers, read as one block: the read waits for what it has not yet.
        sim.advance(samples / RATE)
        tail = ai.read(2 * samples)
        ai.stop()
    assert [b.shape for b in blocks] == [(3, samples)] * 8
    data = np.concatenate(blocks + [tail], axis=1)
    for row, channel in enumerate((0, 1, 3)):
        np.testing.assert_array_equal(data[row], ramp_codes(channel, 0, 10 * samples))


def test_reads_fill_a_given_array_and_split_buffers():
    with open_ramps() as ai:
        ai.set_timing(RATE, 100, axi.BufferMode.CONTINUOUS)
        ai.start()
        sim.advance(0.2)
        out = np.zeros((3, 150))
        first = ai.read(out=out)
        assert first is out
        # The rest of the second buffer is there at once; no_wait takes no more.
        rest = ai.read(150, no_wait=True)
        assert rest.shape == (3, 50)
    np.testing.assert_array_equal(first[0], volts(ramp_codes(0, 0, 150)))
    np.testing.assert_array_equal(rest[2], volts(ramp_codes(3, 150, 50)))


def test_codes_wider_than_16_bits_come_as_uint32():
    manual({"boards": [{"name": "W0", "subsystems": [
        {"type": 0, "element": 0, "channels": 1, "resolution": 24,
         "signals": {"0": {"shape": "ramp", "start": 70000, "step": 1}}}]}]})
    with axi.AnalogInput("W0", channels=0) as ai:
        ai.raw = True
        ai.set_timing(RATE, 10, axi.BufferMode.FINITE)
        with sim.running_clock(0.01):
            data = ai.read()
    assert data.dtype == np.uint32
    np.testing.assert_array_equal(data[0], 70000 + np.arange(10))


def test_single_values_without_timing():
    with axi.AnalogInput("R0", channels=[0, 1]) as ai:
        ai.raw = True
        # Ramps count the reads of each channel since the subsystem was configured.
        data = ai.read(4)
    np.testing.assert_array_equal(data, [ramp_codes(0, 0, 4), ramp_codes(1, 0, 4)])


@pytest.mark.parametrize(
    "out, problem",
    [
        (np.zeros((2, 10)), ValueError),  # rows are not the channels
        (np.zeros((3, 10), dtype=np.int64), TypeError),
        (np.zeros((10, 3)).T, ValueError),  # not C-contiguous
        (np.zeros(30), ValueError),
    ],
)
def test_an_unsuitable_array_is_refused_before_the_library_writes(out, problem):
    with open_ramps() as ai:
        with pytest.raises(problem):
            ai.read(out=out)



def test_a_gap_in_the_data_ends_the_blocks_with_an_overrun():
    with open_ramps(raw=True) as ai:
        ai.set_timing(RATE, 100, axi.BufferMode.CONTINUOUS, buffers=2)
        ai.start()
        # Two buffers of scans, then the board runs out of buffers: it ends by itself and
        # reports its queue done. (Left to the clock, the point where it runs out would
        # depend on how soon the library gives its buffers back.)
        sim.advance(200 / RATE)
        sim.end_run("R0", axi.SubsystemType.ANALOG_INPUT, 0)
        sim.post_message("R0", axi.SubsystemType.ANALOG_INPUT, 0, QUEUE_DONE)
        blocks = []
        with pytest.raises(axi.AxiError) as caught:
            for block in ai.blocks(150, count=10):
                blocks.append(block)
    assert caught.value.code == axi.Result.OVERRUN
    # What came before the gap, and nothing after it, in a full block and a short one.
    assert [b.shape[1] for b in blocks] == [150, 50]
    assert caught.value.data is blocks[-1]
    data = np.concatenate(blocks, axis=1)
    np.testing.assert_array_equal(data[1], ramp_codes(1, 0, 200))


def test_an_external_trigger_begins_the_run_at_the_next_tick():
    with open_ramps(raw=True) as ai:
        ai.set_timing(RATE, 10, axi.BufferMode.CONTINUOUS, buffers=12)  # of 10 scans
        ai.set_trigger(axi.TriggerType.EXTERNAL, axi.TriggerPolarity.POSITIVE)
        ai.start()
        sim.advance(0.05)  # ticks 0..50 pass without a scan
        assert ai.read(100, no_wait=True).shape == (3, 0)
        sim.trigger("R0", axi.SubsystemType.ANALOG_INPUT, 0)
        # Tick 51 is the first scan; scan j is written at tick 52 + j, so the tenth buffer
        # is full at tick 151, not before.
        # Buffers reach the package's reader thread after the advance returns, so the reads
        # wait for what is due instead of taking what has arrived.
        sim.advance(0.1)
        early = ai.read(90, timeout=5.0)
        sim.advance(0.001)
        rest = ai.read(10, timeout=5.0)
        ai.stop()
    assert early.shape == (3, 90)
    assert rest.shape == (3, 10)
    # Ramps count the samples since the run began, at the trigger.
    data = np.concatenate([early, rest], axis=1)
    np.testing.assert_array_equal(data[0], ramp_codes(0, 0, 100))
