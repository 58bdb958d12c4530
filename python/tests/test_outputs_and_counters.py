"""Writes reaching the outputs (seen by loopback inputs and the driver), digital ports,
counters and quadrature decoders, on the manual clock."""

import numpy as np
import pytest

import axi
from axi import sim
from conftest import manual

RATE = 1000.0
LSB = 20.0 / 2**16  # one code of the 16-bit outputs and inputs over -10..10 V


def loopback(channel):
    return {"shape": "loopback", "board": "LB", "type": 1, "channel": channel}


BOARD = {
    "boards": [
        {
            "name": "LB",
            "subsystems": [
                {"type": 1, "element": 0, "channels": 2},
                {"type": 0, "element": 0, "channels": 2,
                 "signals": {"0": loopback(0), "1": loopback(1)}},
                {"type": 3, "element": 0, "lines": 16},
                {"type": 2, "element": 0, "lines": 8,
                 "signals": {"default": {"shape": "loopback", "board": "LB", "type": 3}}},
                {"type": 5, "element": 0},
                {"type": 5, "element": 2, "capabilities": {"101": 1},
                 "signals": {"default": {"shape": "ramp", "start": 0, "step": -1, "rate": 100}}},
            ],
        }
    ]
}


@pytest.fixture(autouse=True)
def loopback_board():
    manual(BOARD)


def test_single_values_reach_the_outputs_and_the_loopback_inputs():
    with axi.AnalogOutput("LB", channels="0:1") as ao, axi.AnalogInput("LB", channels="0:1") as ai:
        assert ao.write(np.array([[1.5], [-2.25]])) == 0
        # 16-bit binary codes over -10..10 V.
        assert sim.last_output("LB", axi.SubsystemType.ANALOG_OUTPUT, 0, 0) == 37683
        assert sim.last_output("LB", axi.SubsystemType.ANALOG_OUTPUT, 0, 1) == 25395
        np.testing.assert_allclose(ai.read(1)[:, 0], [1.5, -2.25], atol=LSB)


def test_a_clocked_waveform_arrives_scan_by_scan():
    samples = 200
    t = np.arange(samples) / RATE
    wave = np.vstack([5.0 * np.sin(2 * np.pi * 10 * t), np.linspace(-9.0, 9.0, samples)])
    with axi.AnalogOutput("LB", channels="0:1") as ao, axi.AnalogInput("LB", channels="0:1") as ai:
        ao.set_timing(RATE, samples, axi.BufferMode.CONTINUOUS, buffers=1)
        ai.set_timing(RATE, samples, axi.BufferMode.CONTINUOUS)
        assert ao.write(wave, start=True) == 1
        ai.start()  # at the same model instant: input scan m sees output scan m
        sim.advance(samples / RATE)
        seen = ai.read(samples)
        ai.stop()
        ao.stop()
    np.testing.assert_allclose(seen, wave, atol=LSB)
    # The outputs keep the last scan.
    last = sim.last_output("LB", axi.SubsystemType.ANALOG_OUTPUT, 0, 1)
    assert abs((last / 2**16 * 20.0 - 10.0) - wave[1, -1]) <= LSB


def test_raw_codes_go_out_unchanged():
    with axi.AnalogOutput("LB", channels=1) as ao:
        ao.raw = True
        ao.write(np.array([12345], dtype=np.uint16))
        assert sim.last_output("LB", axi.SubsystemType.ANALOG_OUTPUT, 0, 1) == 12345
        ao.write(np.array([54321], dtype=np.uint32))
        assert sim.last_output("LB", axi.SubsystemType.ANALOG_OUTPUT, 0, 1) == 54321


@pytest.mark.parametrize(
    "written, read",
    [(0xA5, 0xA5), (0x1FF, 0xFF)],  # the 8-line input sees the low 8 lines of the 16-line port
)
def test_a_digital_output_is_read_back_through_its_loopback(written, read):
    with axi.DigitalOutput("LB") as dout, axi.DigitalInput("LB") as din:
        dout.write(written)
        assert sim.last_output("LB", axi.SubsystemType.DIGITAL_OUTPUT, 0) == written
        assert din.read() == read
        assert din.line(0) is True


def test_a_fixed_port_with_the_top_line_set_reads_as_a_pattern():
    manual({"boards": [{"name": "D0", "subsystems": [{"type": 2, "element": 0, "lines": 32}]}]})
    with axi.DigitalInput("D0") as din:
        sim.set_input("D0", axi.SubsystemType.DIGITAL_INPUT, 0, 0, 0x80000001)
        assert din.read() == 0x80000001


def test_counters_and_decoders_follow_the_model_time():
    with axi.Counter("LB") as counter, axi.QuadratureDecoder("LB") as decoder:
        counter.count_mode()
        decoder.configure()
        sim.advance(0.5)
        # The default counter counts 1000 per second, the decoder's ramp -100 per second.
        assert counter.read() == 500.0
        assert decoder.read() == -50.0
        sim.set_input("LB", axi.SubsystemType.QUADRATURE_DECODER, 0, 0, 0xFFFFFFFE)
        assert decoder.read() == -2.0


def test_a_counter_the_driver_does_not_call_a_decoder_is_refused():
    # Decoder 0 is counter/timer element 2; without capability 101 it is a plain counter.
    sim.set_capability(
        "LB", axi.SubsystemType.COUNTER_TIMER, 2, axi.Capability.QUADRATURE_DECODER, 0
    )
    with pytest.raises(axi.AxiError) as caught:
        axi.QuadratureDecoder("LB", element=0)
    assert caught.value.code == axi.Result.NOT_QUADRATURE_DECODER
