"""axi.Recorder: the tool's HDF5 layout from a task's blocks, a file that a killed
recorder leaves readable, and existing files left alone."""

import os
import signal
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import numpy as np
import pytest

import axi
from axi import sim
from conftest import PYTHON_DIR, manual

h5py = pytest.importorskip("h5py", reason="axi.Recorder needs h5py (Debian's python3-h5py)")

RATE = 1000.0
SAMPLES = 100
RAMP = {
    "boards": [
        {
            "name": "R0",
            "subsystems": [
                {
                    "type": 0,
                    "element": 0,
                    "channels": 2,
                    "resolution": 16,
                    "range": [-10.0, 10.0],
                    "signals": {
                        "0": {"shape": "ramp", "start": 0, "step": 1},
                        "1": {"shape": "dc", "value": 1.25},
                    },
                }
            ],
        }
    ]
}


def ramp_volts(count):
    return (np.arange(count) % 65536) / 65536.0 * 20.0 - 10.0


def advancing(ai, count):
    """The task's blocks, the manual clock moved on by one buffer after each."""
    for block in ai.blocks(count=count):
        yield block
        sim.advance(SAMPLES / RATE)


def layout(dataset):
    """Attribute names with their stored type and shape."""
    return {name: (dataset.attrs.get_id(name).dtype.kind, dataset.attrs.get_id(name).shape)
            for name in dataset.attrs}


def test_blocks_go_into_the_tools_layout(tmp_path):
    manual(RAMP)
    path = tmp_path / "run.h5"
    with axi.AnalogInput("R0", channels="0,1") as ai:
        ai.set_timing(RATE, SAMPLES, axi.BufferMode.CONTINUOUS, buffers=4)
        with axi.Recorder.for_task(ai, path, channels=[0, 1]) as recorder:
            ai.start()
            sim.advance(SAMPLES / RATE)
            assert recorder.record(advancing(ai, 12)) == 12 * SAMPLES
        ai.stop()
    with h5py.File(path, "r") as f:
        data = f["acquisition"]
        assert data.shape == (2, 12 * SAMPLES)
        np.testing.assert_array_equal(data[0], ramp_volts(12 * SAMPLES))
        assert data.attrs["rate_hz"][0] == RATE
        assert list(data.attrs["channel_names"]) == ["ai0", "ai1"]
        assert data.attrs["board"] == "R0"
        mine = layout(data)

    # The tool writes the same attributes, of the same kinds and shapes.
    tool = Path(os.environ.get("AXI_LIBRARY", "")).parent / "axi"
    if not tool.is_file():
        pytest.skip(f"no axi tool beside the library ({tool}) to compare the layout with")
    tool_file = tmp_path / "tool.h5"
    subprocess.run(
        [str(tool), "acquire", "-c", "0,1", "-n", "10", "-o", str(tool_file)],
        check=True,
        capture_output=True,
        env={k: v for k, v in os.environ.items() if k != "VXSIM_CONFIG"},
    )
    with h5py.File(tool_file, "r") as f:
        assert layout(f["acquisition"]) == mine


def test_a_recorder_killed_mid_run_leaves_a_readable_file(tmp_path):
    path = tmp_path / "killed.h5"
    description = dict(RAMP, clock="realtime", speed=1)
    # A recorder in a process of its own, on the real-time clock, until it is killed.
    script = textwrap.dedent(
        f"""
        import sys
        sys.path.insert(0, {str(PYTHON_DIR)!r})
        import axi
        from axi import sim
        sim.load_description({description!r})
        with axi.AnalogInput("R0", channels="0,1") as ai:
            ai.set_timing({RATE}, {SAMPLES}, axi.BufferMode.CONTINUOUS, buffers=8)
            recorder = axi.Recorder.for_task(ai, {str(path)!r}, channels=[0, 1], flush=0.2)
            ai.start()
            recorder.record(ai)
        """
    )
    process = subprocess.Popen([sys.executable, "-c", script], stderr=subprocess.PIPE)
    try:
        # Evidence, not a time: a reader sees a second of data in the file.
        deadline = time.monotonic() + 60.0
        seen = 0
        while seen < RATE and time.monotonic() < deadline and process.poll() is None:
            try:
                with h5py.File(path, "r", swmr=True) as f:
                    seen = f["acquisition"].shape[1]
            except (OSError, KeyError):
                pass  # not created yet
            time.sleep(0.02)
        assert seen >= RATE, process.stderr.read().decode() if process.poll() is not None else ""
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()
    with h5py.File(path, "r", swmr=True) as f:
        data = f["acquisition"]
        assert data.shape[1] >= seen
        np.testing.assert_array_equal(data[0], ramp_volts(data.shape[1]))
        np.testing.assert_allclose(data[1], 1.25, atol=20.0 / 65536)


def test_an_existing_file_or_a_bad_setting_is_refused_before_anything_is_written(tmp_path):
    keep = tmp_path / "keep.h5"
    keep.write_bytes(b"not a recording\n")
    with pytest.raises(FileExistsError):
        axi.Recorder(keep, rate=RATE, channels=[0])
    for bad in ({"rate": 0.0}, {"flush": 0.0}, {"channels": []}):
        options = dict({"rate": RATE, "channels": [0], "overwrite": True}, **bad)
        with pytest.raises(ValueError):
            axi.Recorder(keep, **options)
    assert keep.read_bytes() == b"not a recording\n"
    with axi.Recorder(keep, rate=RATE, channels=[0, 0], overwrite=True) as recorder:
        with pytest.raises(ValueError):
            recorder.write(np.zeros((1, 5)))
    with h5py.File(keep, "r") as f:
        assert list(f["acquisition"].attrs["channel_names"]) == ["ai0", "ai0_2"]


def test_the_tools_csv_parses_in_common_readers(tmp_path):
    import csv
    import re

    tool = Path(os.environ.get("AXI_LIBRARY", "")).parent / "axi"
    if not tool.is_file():
        pytest.skip(f"no axi tool beside the library ({tool})")
    path = tmp_path / "run.csv"
    subprocess.run(
        [str(tool), "acquire", "-c", "0,0,1", "-r", "3", "-n", "4", "-o", str(path)],
        check=True,
        capture_output=True,
        env={k: v for k, v in os.environ.items() if k != "VXSIM_CONFIG"},
    )
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    assert header[1:] == ["ai0 (V)", "ai0_2 (V)", "ai1 (V)"]
    start, rate = re.match(r"time \(s\) from (\S+) at (\S+) Hz", header[0]).groups()
    assert start.endswith("Z") and abs(float(rate) - 3.0) < 1e-6
    table = np.loadtxt(path, delimiter=",", skiprows=1)
    assert table.shape == (4, 4)
    np.testing.assert_allclose(table[:, 0], np.arange(4) / float(rate), atol=1e-9)
    named = np.genfromtxt(path, delimiter=",", names=True)
    assert len(named.dtype.names) == 4 and named.shape == (4,)
    try:
        import pandas
    except ImportError:
        return
    frame = pandas.read_csv(path)
    assert list(frame.columns) == header and frame.shape == (4, 4)
