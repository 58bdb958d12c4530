"""Recording to HDF5 in the layout of ``axi acquire -o FILE.h5``, with its crash safety::

    with axi.AnalogInput("SIM0", channels="0:3") as ai:
        rate = ai.set_timing(rate=1000.0, samples_per_channel=100)
        with axi.Recorder.for_task(ai, "run.h5") as recorder:
            ai.start()
            recorder.record(ai.blocks(count=50))

The file holds one dataset "acquisition" shaped (channels, scans) and the run's
description in its attributes (docs/tool.md lists them). It is written in HDF5's SWMR
mode and flushed at least every `flush` seconds: readers (h5py with swmr=True) follow it
while it grows, and a process killed at any moment leaves a file holding every scan up to
the last flush. Needs h5py (Debian's python3-h5py).
"""

import datetime
import math
import os
import time
from typing import Any, Iterable, List, Optional, Sequence, Tuple, Union

import numpy as np

DATASET = "acquisition"
# Scans per chunk times channels: the tool's chunks of 65536 values.
_CHUNK_VALUES = 1 << 16


def _iso_utc(seconds: float) -> str:
    moment = datetime.datetime.fromtimestamp(seconds, tz=datetime.timezone.utc)
    return moment.strftime("%Y-%m-%dT%H:%M:%S.%fZ")


def _unique(names: Sequence[str]) -> List[str]:
    """A name met again gets "_2", "_3", as the tool names a channel listed twice."""
    out: List[str] = []
    for name in names:
        seen = 1 + sum(1 if n == name or n.startswith(name + "_") else 0 for n in out)
        out.append(name if seen == 1 else f"{name}_{seen}")
    return out


class Recorder:
    """Writes (channels, scans) blocks of samples to `path`, growing one dataset.

    Everything is checked before the file is opened; an existing file is refused
    (FileExistsError, the file untouched) unless `overwrite`. Flushes come at least every
    `flush` seconds while blocks arrive, and at close(); close() also ends the SWMR
    writing, after which any HDF5 reader opens the file.
    """

    def __init__(
        self,
        path: Union[str, "os.PathLike[str]"],
        *,
        rate: float,
        channels: Sequence[int],
        channel_names: Optional[Sequence[str]] = None,
        board: str = "",
        model: str = "",
        subsystem: str = "analog input 0",
        units: str = "V",
        range: Tuple[float, float] = (-10.0, 10.0),
        gain: int = 1,
        resolution: int = 0,
        input_configuration: str = "single-ended",
        start_time: Optional[float] = None,
        flush: float = 1.0,
        overwrite: bool = False,
    ):
        import h5py  # type: ignore[import]  # only recording needs it; Debian's has no stubs

        rate = float(rate)
        if not (rate > 0.0 and math.isfinite(rate)):
            raise ValueError(f"rate {rate!r}: give the sample rate in Hz, above 0")
        flush = float(flush)
        if not (0.0 < flush <= 3600.0):
            raise ValueError(
                f"flush {flush!r}: give the seconds between flushes, above 0 and at most 3600"
            )
        channels = [int(c) for c in channels]
        if not channels:
            raise ValueError("channels: name at least one channel")
        if channel_names is None:
            channel_names = [f"ai{c}" for c in channels]
        channel_names = [str(n) for n in channel_names]
        if len(channel_names) != len(channels):
            raise ValueError(f"{len(channel_names)} channel names for {len(channels)} channels")
        low, high = (float(v) for v in range)
        self.path = os.fspath(path)
        folder = os.path.dirname(os.path.abspath(self.path))
        if not os.path.isdir(folder):
            raise FileNotFoundError(f"{self.path}: there is no folder {folder}")
        if os.path.isdir(self.path):
            raise IsADirectoryError(f"{self.path}: that is a folder, not a file")
        if not overwrite and os.path.lexists(self.path):
            raise FileExistsError(
                f"{self.path}: the file exists; give overwrite=True to replace it"
            )

        self.rate = rate
        self.channel_count = len(channels)
        self._flush_seconds = flush
        self._scans = 0
        self._flushed = 0
        self._closed = False
        start = time.time() if start_time is None else float(start_time)

        # "x" refuses a file that appeared since the check rather than replace it.
        self._file = h5py.File(self.path, "w" if overwrite else "x", libver="latest")
        try:
            chunk_scans = max(1, _CHUNK_VALUES // self.channel_count)
            self._dataset = self._file.create_dataset(
                DATASET,
                shape=(self.channel_count, 0),
                maxshape=(self.channel_count, None),
                chunks=(self.channel_count, chunk_scans),
                dtype="<f8",
            )
            text = h5py.string_dtype("utf-8")
            attrs = self._dataset.attrs
            for name, value in (
                ("board", board),
                ("model", model),
                ("subsystem", subsystem),
                ("units", units),
                ("time_units", "s"),
                ("input_configuration", input_configuration),
                ("start_time", _iso_utc(start)),
            ):
                attrs.create(name, str(value), dtype=text)
            attrs.create("rate_hz", [rate], dtype="<f8")
            attrs.create("range_v", [low, high], dtype="<f8")
            attrs.create("gain", [int(gain)], dtype="<i4")
            attrs.create("resolution_bits", [int(resolution)], dtype="<i4")
            attrs.create("channels", channels, dtype="<i4")
            attrs.create("channel_names", _unique(channel_names), dtype=text)
            attrs.create("boards", [str(board)] * self.channel_count, dtype=text)
            attrs.create("first_scan", 0, dtype="<u8")
            attrs.create("part", [0], dtype="<i4")
            # From here on the file on disk stays readable whatever happens to this process.
            self._file.swmr_mode = True
        except BaseException:
            self._file.close()
            raise
        self._last_flush = time.monotonic()

    @classmethod
    def for_task(
        cls, task: Any, path: Union[str, "os.PathLike[str]"], **options: Any
    ) -> "Recorder":
        """A recorder for what `task` (an AnalogInput with its timing set) reads: its
        rate, board and channel count (channels 0.. unless `channels` is given)."""
        options.setdefault("rate", task.clock_settings().frequency)
        options.setdefault("channels", list(range(task.channel_count)))
        options.setdefault("board", task.board_name)
        options.setdefault("subsystem", f"analog input {task.element}")
        return cls(path, **options)

    @property
    def scans(self) -> int:
        """Scans written so far (all of them in the file once flushed or closed)."""
        return self._scans

    @property
    def flushed_scans(self) -> int:
        """Scans a reader, or the file left by a crash, holds."""
        return self._flushed

    def write(self, block: Any) -> None:
        """Appends a (channels, scans) block of volts; flushes when the period is over."""
        if self._closed:
            raise ValueError("the recorder is closed")
        block = np.asarray(block, dtype=np.float64)
        if block.ndim != 2 or block.shape[0] != self.channel_count:
            raise ValueError(
                f"a block must be shaped ({self.channel_count}, scans), not {block.shape}"
            )
        count = block.shape[1]
        if count:
            self._dataset.resize((self.channel_count, self._scans + count))
            self._dataset[:, self._scans : self._scans + count] = block
            self._scans += count
        if time.monotonic() - self._last_flush >= self._flush_seconds:
            self.flush()

    def record(self, source: Any, *, count: Optional[int] = None) -> int:
        """Writes every block of `source` until it ends: an input task (its blocks() are
        read, `count` of them at most) or any iterable of blocks, such as blocks().
        Returns the scans written."""
        blocks: Iterable[Any] = source.blocks(count=count) if hasattr(source, "blocks") else source
        before = self._scans
        for block in blocks:
            self.write(block)
        return self._scans - before

    def flush(self) -> None:
        """Makes the scans written so far visible to readers and pushes them to the disk."""
        if self._closed:
            return
        self._dataset.flush()
        self._file.flush()
        os.fsync(self._file.id.get_vfd_handle())
        self._flushed = self._scans
        self._last_flush = time.monotonic()

    def close(self) -> None:
        """Flushes and closes; the file then opens in any HDF5 reader."""
        if self._closed:
            return
        try:
            self.flush()
        finally:
            self._closed = True
            self._file.close()

    def __enter__(self) -> "Recorder":
        return self

    def __exit__(self, exc_type: Any, exc: Any, tb: Any) -> None:
        self.close()
