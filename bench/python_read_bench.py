#!/usr/bin/env python3
"""Throughput of the Python layer's read() against the same read through the C interface.

    cmake --build --preset linux && /usr/bin/python3 bench/python_read_bench.py

A continuous analog-input run (4 channels, 100 kHz) on the simulated driver's manual
clock is read block by block out of the library's data queue, as
bench_read_throughput_bench does in C on the same shared library; that program runs
first, in the same run, as the reference. Only the reads are timed: between them the
clock fills every driver buffer and the script waits until the library has queued
them all, so no read waits for the notification thread.

Printed per block size, in nanoseconds per sample: C, a bare ctypes call of the export,
axi's read() into a given array and into a new one (each the fastest of several
rounds), and read(out)'s time against C's. axi's reads take the scans through its
reader thread, which moves the library's buffers into the package as they come (a
continuous run's slack); the bare call reads a run axi did not start, so it alone
reads the library's queue. Last, the cost of one read() that has nothing
to copy against the same bare ctypes call: what the layer adds per call, whatever the
size. A layer without per-sample cost reaches C's time per sample at large blocks.
"""

import argparse
import ctypes
import json
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "python"))

import numpy as np  # noqa: E402

import axi  # noqa: E402
from axi import sim  # noqa: E402

RATE = 100000.0
CHANNELS = 4
BUFFERS = 8
BLOCKS = (100, 1000, 10000, 100000)
BOARD = {
    "clock": "manual",
    "boards": [{"name": "B0", "subsystems": [{"type": 0, "element": 0, "channels": CHANNELS,
        "signals": {"default": {"shape": "ramp", "start": 0, "step": 1}}}]}],
}


def c_reference(program, repetitions):
    """Seconds per read of the C benchmark by block size: the fastest repetition."""
    output = subprocess.run(
        [str(program), "--benchmark_format=json", f"--benchmark_repetitions={repetitions}"],
        check=True, capture_output=True, text=True,
    ).stdout
    seconds = {}
    for run in json.loads(output)["benchmarks"]:
        if run.get("run_type") == "aggregate":
            continue
        block = int(run["name"].split("/")[1])  # ReadBlocks/<block>[/iterations:n]
        assert run["time_unit"] == "ns"
        seconds[block] = min(seconds.get(block, float("inf")), run["real_time"] * 1e-9)
    return seconds


def fill_queue(block):
    """Fills every driver buffer and waits until the library has queued each (it gives a
    buffer back to the driver right after queuing its data)."""
    sim.clear_log()
    sim.advance(BUFFERS * block / RATE)
    while sim.call_log().count("vxDaPutBuffer(") < BUFFERS:
        pass


def fills_for(block):
    """About two million samples per figure (at least four fills, at most 200), as the
    C benchmark reads them."""
    return min(200, max(4, 2_000_000 // (BUFFERS * block * CHANNELS)))


def seconds_per_read(read, block):
    """Seconds per call of read(), timing only the reads of filled queues."""
    fills = fills_for(block)
    spent = 0.0
    for _ in range(fills):
        fill_queue(block)
        begun = time.perf_counter()
        for _ in range(BUFFERS):
            read()
        spent += time.perf_counter() - begun
    return spent / (fills * BUFFERS)


def bare_call(ai, out, no_wait):
    """AxiReadDblData2D through ctypes with its arguments made once: the least any
    Python code can add to the call."""
    lib = axi._capi.library()
    size, wanted, channels = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    pointer = out.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
    args = (ctypes.byref(size), pointer, ctypes.byref(ctypes.c_int(ai.handle)),
            ctypes.byref(wanted), ctypes.byref(channels), 10.0, no_wait)

    def call():
        size.value, wanted.value, channels.value = out.size, out.shape[1], out.shape[0]
        return lib.AxiReadDblData2D(*args)

    return call


def started(block, by_package):
    """A continuous run of the board: started by axi (its reader thread takes the
    library's buffers as they come), or through the bare export, so that the bare call
    alone reads the library's queue."""
    ai = axi.AnalogInput("B0", channels="0:3")
    # Slack for a whole fill of the queue and more: nothing here falls behind.
    slack = 2 * BUFFERS * block / RATE
    ai.set_timing(RATE, block, axi.BufferMode.CONTINUOUS, buffers=BUFFERS, buffer_seconds=slack)
    if by_package:
        ai.start()
    else:
        lib = axi._capi.library()
        assert lib.AxiSubsystemStart(ctypes.byref(ctypes.c_int(ai.handle))) == 0
    return ai


def python_figures(block, rounds):
    """Seconds per read for the bare call, read(out) and read(), fastest of the rounds."""
    sim.load_description(BOARD)
    out = np.empty((CHANNELS, block))
    best = [float("inf")] * 3
    for _ in range(rounds):  # taking turns, so a busy moment hits them alike
        with started(block, by_package=False) as ai:
            best[0] = min(best[0], seconds_per_read(bare_call(ai, out, 0), block))
            ai.stop(orderly=False)
        with started(block, by_package=True) as ai:
            reads = (lambda: ai.read(out=out), lambda: ai.read(block))
            for index, read in enumerate(reads, start=1):
                best[index] = min(best[index], seconds_per_read(read, block))
            ai.stop(orderly=False)
    return best


def layer_cost_per_call(rounds):
    """Seconds per read that finds nothing to copy (no_wait before any buffer filled):
    the bare ctypes call and axi's read()."""
    sim.load_description(BOARD)
    out = np.empty((CHANNELS, 1000))
    best = [float("inf")] * 2
    for _ in range(rounds):
        for index, by_package in enumerate((False, True)):
            with started(1000, by_package) as ai:
                read = bare_call(ai, out, 1) if index == 0 else (
                    lambda: ai.read(out=out, no_wait=True))
                begun = time.perf_counter()
                for _ in range(10000):
                    read()
                best[index] = min(best[index], (time.perf_counter() - begun) / 10000)
                ai.stop(orderly=False)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=REPO / "build/linux/bin/bench_read_throughput_bench")
    parser.add_argument("--rounds", type=int, default=5, help="repetitions; the fastest counts")
    options = parser.parse_args()

    reference = c_reference(options.program, options.rounds)
    print(f"read of a continuous run, {CHANNELS} channels, ns per sample (one read per block)")
    print(f"{'block':>8} {'C':>8} {'ctypes':>8} {'read(out)':>10} {'read()':>8} {'read(out)/C':>12}")
    for block in BLOCKS:
        bare, into_array, new_array = python_figures(block, options.rounds)
        samples = block * CHANNELS
        figures = [t / samples * 1e9 for t in (reference[block], bare, into_array, new_array)]
        print(f"{block:>8} {figures[0]:>8.2f} {figures[1]:>8.2f} {figures[2]:>10.2f} "
              f"{figures[3]:>8.2f} {into_array / reference[block]:>12.2f}")
    bare, layer = layer_cost_per_call(options.rounds)
    print(f"a read with nothing to copy: read() {layer * 1e6:.2f} us per call, "
          f"bare ctypes {bare * 1e6:.2f} us")


if __name__ == "__main__":
    main()
