#!/usr/bin/env python3
"""Acquires a finite scan of analog input and plots it.

    python3 python/examples/acquire_and_plot.py --board SIM0 --channels 0:3 --rate 1000 --samples 500

Runs on the simulated board as it is. matplotlib is used when it is installed and
--no-plot is not given; otherwise a summary per channel is printed only.
"""

import argparse
import sys
from pathlib import Path

# From a source tree the package sits next to this folder; an installed one is found anyway.
sys.path.insert(1, str(Path(__file__).resolve().parent.parent))

import numpy as np  # noqa: E402

import axi  # noqa: E402


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--board", default=None, help="board name (default: the first board)")
    parser.add_argument("--channels", default="0:3", help='channel string, e.g. "0:3,8"')
    parser.add_argument("--rate", type=float, default=1000.0, help="scans per second")
    parser.add_argument("--samples", type=int, default=500, help="samples per channel")
    parser.add_argument("--range", type=float, nargs=2, default=(-10.0, 10.0), metavar=("MIN", "MAX"))
    parser.add_argument("--no-plot", action="store_true", help="print a summary only")
    parser.add_argument("--save", metavar="FILE", help="save the plot to FILE instead of showing it")
    return parser.parse_args(argv)


def acquire(options):
    with axi.AnalogInput(options.board, channels=options.channels, range=options.range) as ai:
        rate = ai.set_timing(options.rate, options.samples, axi.BufferMode.FINITE)
        board = ai.board
        volts = ai.read(timeout=options.samples / rate + 10.0)
    return board, rate, volts


def summarise(board, rate, volts, channels):
    print(f"{board.name} ({board.model}, serial {board.serial_number}): "
          f"{volts.shape[0]} channel(s) x {volts.shape[1]} samples at {rate:g} Hz")
    for label, row in zip(channels, volts):
        print(f"  channel {label}: min {row.min():+.4f} V  max {row.max():+.4f} V  "
              f"mean {row.mean():+.4f} V")


def plot(rate, volts, channels, save):
    try:
        import matplotlib

        if save:
            matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no plot (apt-get install python3-matplotlib)")
        return
    seconds = np.arange(volts.shape[1]) / rate
    figure, axes = plt.subplots()
    for label, row in zip(channels, volts):
        axes.plot(seconds, row, label=f"channel {label}")
    axes.set_xlabel("time (s)")
    axes.set_ylabel("volts")
    axes.legend()
    if save:
        figure.savefig(save)
    else:
        plt.show()


def main(argv=None):
    options = parse_arguments(argv)
    board, rate, volts = acquire(options)
    channels = axi.channel_text(options.channels).split(",")
    labels = channels if len(channels) == volts.shape[0] else range(volts.shape[0])
    summarise(board, rate, volts, labels)
    if not options.no_plot:
        plot(rate, volts, labels, options.save)
    return 0


if __name__ == "__main__":
    sys.exit(main())
