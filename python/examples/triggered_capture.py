#!/usr/bin/env python3
"""Captures analog input from an external trigger on, and refuses to return data with a gap.

    python3 python/examples/triggered_capture.py --board SIM0 --channels 0 --rate 1000 --samples 500

The run is armed, waits for an edge at the board's external trigger input, then takes
`samples` scans per channel. An overrun (the board ran out of buffers, so scans are
missing) ends the capture with exit code 2 and the samples before the gap are reported;
any other refusal by the library or the driver ends it with exit code 1.
python/examples/test_triggered_capture.py tests it on the simulated board.
"""

import argparse
import sys
from pathlib import Path

# From a source tree the package sits next to this folder; an installed one is found anyway.
sys.path.insert(1, str(Path(__file__).resolve().parent.parent))

import numpy as np  # noqa: E402

import axi  # noqa: E402


class CaptureError(Exception):
    """The capture could not be made: the library's or the driver's code says why."""

    def __init__(self, message, code):
        super().__init__(message)
        self.code = code


class Overrun(CaptureError):
    """Scans were lost; `data` holds the ones before the gap."""

    def __init__(self, data):
        super().__init__(f"overrun after {data.shape[1]} scans: data is missing", axi.Result.OVERRUN)
        self.data = data


class TriggeredCapture:
    """arm() starts a run that waits for its external trigger; collect() returns the
    capture, (channels, samples) volts, and always ends the run."""

    def __init__(self, board=None, channels="0", rate=1000.0, samples=500,
                 edge=axi.TriggerPolarity.POSITIVE, buffer_scans=100, buffers=10):
        self.board, self.channels, self.rate, self.samples = board, channels, rate, samples
        self.edge, self.buffer_scans, self.buffers = edge, buffer_scans, buffers
        self._task = None

    def arm(self):
        try:
            self._task = axi.AnalogInput(self.board, channels=self.channels)
            self._task.set_timing(self.rate, self.buffer_scans, axi.BufferMode.CONTINUOUS,
                                  buffers=self.buffers)
            self._task.set_trigger(axi.TriggerType.EXTERNAL, self.edge)
            self._task.start()
        except axi.AxiError as error:
            self.close()
            raise CaptureError(f"cannot arm the capture: {error}", error.code) from error

    def collect(self, timeout=10.0):
        try:
            blocks, taken = [], 0
            while taken < self.samples:
                block = self._task.read(min(self.buffer_scans, self.samples - taken),
                                        timeout=timeout)
                blocks.append(block)
                taken += block.shape[1]
            return np.concatenate(blocks, axis=1)
        except axi.AxiError as error:
            before = blocks + ([error.data] if error.data is not None else [])
            data = np.concatenate(before, axis=1) if before else np.empty((0, 0))
            if error.code == axi.Result.OVERRUN:
                raise Overrun(data) from error
            raise CaptureError(f"the capture failed: {error}", error.code) from error
        finally:
            self.close()

    def close(self):
        if self._task is not None:
            self._task.close()
            self._task = None


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--board", default=None, help="board name (default: the first board)")
    parser.add_argument("--channels", default="0", help='channel string, e.g. "0:3"')
    parser.add_argument("--rate", type=float, default=1000.0, help="scans per second")
    parser.add_argument("--samples", type=int, default=500, help="scans to capture")
    parser.add_argument("--falling", action="store_true", help="trigger on a falling edge")
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds to wait for data")
    options = parser.parse_args(argv)
    edge = axi.TriggerPolarity.NEGATIVE if options.falling else axi.TriggerPolarity.POSITIVE
    capture = TriggeredCapture(options.board, options.channels, options.rate, options.samples, edge)
    try:
        capture.arm()
        print("armed: waiting for the external trigger", flush=True)
        data = capture.collect(options.timeout)
    except Overrun as error:
        print(f"error: {error}", file=sys.stderr)
        return 2
    except CaptureError as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    for label, row in enumerate(data):
        print(f"row {label}: {row.shape[0]} samples, first {row[0]:+.4f} V, "
              f"min {row.min():+.4f} V, max {row.max():+.4f} V")
    return 0


if __name__ == "__main__":
    sys.exit(main())
