"""Analog input and output tasks: channels, timing, and numpy data in and out.

Arrays are shaped (channels, samples), the library's channel-major layout, so a read or
write hands the array's memory to the library in one call: no Python loop per sample.
"""

from __future__ import annotations

import threading
from ctypes import POINTER, byref, c_double, c_int, c_uint, c_ushort
from typing import Any, Callable, Dict, Iterable, Iterator, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _capi, _checks, _facts, _stream
from ._types import Array, DType
from .constants import (
    BufferMode,
    ClockMode,
    InputConfiguration,
    ReadWait,
    Result,
    StopKind,
    SubsystemType,
    SyncMode,
    WriteStart,
)
from .errors import AxiError, check, error_for
from .task import DEFAULT_TIMEOUT, Task
from . import teds as _teds

Channels = Union[str, int, Iterable[int]]
Range = Tuple[float, float]

_UINT32_MAX = 0xFFFFFFFF

# Element type of a host array -> the two-dimensional export for it and its C type.
_READS: Dict[DType, Tuple[str, Any]] = {
    np.dtype(np.float64): ("AxiReadDblData2D", c_double),
    np.dtype(np.uint32): ("AxiReadU32Data2D", c_uint),
    np.dtype(np.uint16): ("AxiReadU16Data2D", c_ushort),
}
_WRITES: Dict[DType, Tuple[str, Any]] = {
    np.dtype(np.float64): ("AxiWriteDblData2D", c_double),
    np.dtype(np.uint32): ("AxiWriteU32Data2D", c_uint),
    np.dtype(np.uint16): ("AxiWriteU16Data2D", c_ushort),
}

# A continuous run keeps at least this much data by default (the library's buffers, and
# as much again in the package's reader), like the axi tool.
DEFAULT_BUFFER_SECONDS = 2.0
_MIN_BUFFERS = 4
# The library's buffers hold this many times `buffer_seconds`, within a memory budget as
# the tool's: the package's reader, not an overflow of the library's queue (which drops
# what it holds), decides where a gap lies, even when the scans come in a burst.
_LIBRARY_HEADROOM = 3.0
_BUFFER_MEMORY_BUDGET = 64 * 1024 * 1024  # bytes: the driver's codes and the library's doubles
_MAX_BUFFERS = 256  # drivers limit the buffers of a subsystem


# The library's own wait of a read the reader thread makes never ends before a time-out;
# the reader does not wait in the library at all.
_NO_DEADLINE = 3600.0


def _default_buffers(seconds: float, rate: float, samples: int, channels: int) -> int:
    """Driver buffers for a continuous run: `_LIBRARY_HEADROOM` times `seconds` of data,
    at least 4, at most `_MAX_BUFFERS` and within the memory budget. (The package's
    reader keeps `seconds` of data whatever the library holds.)"""
    wanted = -(-int(_LIBRARY_HEADROOM * seconds * rate) // samples)
    bytes_per_buffer = samples * max(1, channels) * (8 + 4)
    affordable = _BUFFER_MEMORY_BUDGET // bytes_per_buffer
    return max(_MIN_BUFFERS, min(wanted, affordable, _MAX_BUFFERS))


def channel_text(channels: Channels) -> str:
    """A channel selection as the library's channel text ("0,1,2,3,8"), checked by the
    documented grammar: channel numbers and LOW:HIGH ranges joined by commas."""
    numbers = _checks.channel_numbers(channels, _facts.SubsystemFacts())
    return ",".join(str(number) for number in numbers)


def _first_element(array: Array, element: Any) -> Any:
    """A pointer argument to the array's first element (the array must stay alive for
    the call). An element aliasing a writeable buffer is the cheapest way to get one."""
    if array.flags.writeable and array.size > 0:
        return byref(element.from_buffer(array))
    return array.ctypes.data_as(POINTER(element))


def _element_count(array: Array) -> int:
    if array.size > _UINT32_MAX:
        raise ValueError(f"{array.size} values are more than one call can move")
    return int(array.size)


class _AnalogTask(Task):
    """What analog input and output share: channels, gain, range, raw codes, timing."""

    def __init__(
        self,
        board: Optional[str] = None,
        element: int = 0,
        *,
        channels: Optional[Channels] = None,
        gain: int = 1,
        range: Optional[Range] = None,
        input_configuration: int = InputConfiguration.SINGLE_ENDED,
    ) -> None:
        super().__init__(board, element, input_configuration=input_configuration)
        self._channel_count: Optional[int] = None
        self._samples_per_channel: Optional[int] = None
        self._raw = False
        self._range: Range = (-10.0, 10.0)
        try:
            _facts.add_library_facts(self._facts, self._lib, self._handle_pointer)
            self._range = _checks.default_range(self._facts)
            if channels is not None:
                self.select_channels(channels, gain, range)
        except BaseException:
            self.close()
            raise

    def select_channels(
        self, channels: Channels, gain: int = 1, range: Optional[Range] = None
    ) -> int:
        """Selects the channels, one gain and the range in volts; returns the number of
        channel-list entries. Select channels before timing.

        `channels` is a text of channel numbers and LOW:HIGH ranges joined by commas
        ("0:3,8"), a number or numbers; each must be on the board. `gain` must be a
        gain the board offers, `range` one of its ranges (None: the board's first, or
        -10..10 V when it names none).
        """
        numbers = _checks.channel_numbers(channels, self._facts)
        checked_gain = _checks.gain(gain, self._facts)
        low, high = (
            _checks.default_range(self._facts) if range is None
            else _checks.voltage_range(range, self._facts)
        )
        count = c_int(0)
        self._call(
            "AxiSelectChannels",
            byref(count),
            self._handle_pointer,
            ",".join(str(n) for n in numbers).encode(),
            checked_gain,
            low,
            high,
        )
        self._channel_count = count.value
        self._channels = numbers
        self._range = (low, high)
        return count.value

    @property
    def channel_count(self) -> int:
        """The number of channel-list entries selected."""
        if self._channel_count is None:
            return self.channel_list_properties().channel_count
        return self._channel_count

    @property
    def raw(self) -> bool:
        """True: data are the board's codes instead of volts."""
        return self._raw

    @raw.setter
    def raw(self, raw: bool) -> None:
        self._call("AxiSelectRawFormat", self._handle_pointer, bool(raw))
        self._raw = bool(raw)

    def _channel(self, channel: object) -> int:
        """One channel number, on the board."""
        return _checks.channel(channel, self._facts)

    def set_channel_gain(self, channel: int, gain: int) -> float:
        """Sets the gain of every entry of a channel; returns the gain the board kept."""
        number = self._channel(channel)
        actual = c_double(float(_checks.gain(gain, self._facts)))
        self._call("AxiSubsystemSetChannelGain", self._handle_pointer, number, byref(actual))
        return actual.value

    def set_timing(
        self,
        rate: float,
        samples_per_channel: int,
        buffer_mode: int = BufferMode.CONTINUOUS,
        *,
        clock: int = ClockMode.INTERNAL,
        buffers: int = 4,
        sync: int = SyncMode.NONE,
    ) -> float:
        """A clocked run at `rate` Hz with buffers of `samples_per_channel` scans; returns
        the actual rate (also kept as `rate`; a rate the clock makes only approximately
        gives an axi.CoercionWarning). read() and blocks() read a buffer's worth by default."""
        actual = self._set_timing(rate, samples_per_channel, buffer_mode, clock, buffers, sync)
        self._samples_per_channel = int(samples_per_channel)
        return actual


class AnalogInput(_AnalogTask):
    """An analog-input task. read() gives numpy arrays shaped (channels, samples).

    A continuous run is read by a thread of the package as its buffers arrive, so the
    scans wait safely for read(), blocks() or an on_samples() callback: at least
    `buffer_seconds` (2 s by default) in the library's buffers and as much again in the
    package. A reader that falls further behind gets every scan before the gap, then an
    axi.OverrunError.
    """

    subsystem_type = SubsystemType.ANALOG_INPUT

    def __init__(
        self,
        board: Optional[str] = None,
        element: int = 0,
        *,
        channels: Optional[Channels] = None,
        gain: int = 1,
        range: Optional[Range] = None,
        input_configuration: int = InputConfiguration.SINGLE_ENDED,
    ) -> None:
        # Raw reads use 16-bit codes until the board says its samples are wider.
        self._raw_dtype: DType = np.dtype(np.uint16)
        self._stream_capacity = 0
        self._buffers = 0
        super().__init__(
            board, element, channels=channels, gain=gain, range=range,
            input_configuration=input_configuration,
        )
        if self._facts.resolution is not None and self._facts.resolution > 16:
            self._raw_dtype = np.dtype(np.uint32)

    def _buffer_modes(self) -> Tuple[BufferMode, ...]:
        return (BufferMode.FINITE, BufferMode.CONTINUOUS)

    def set_timing(
        self,
        rate: float,
        samples_per_channel: int,
        buffer_mode: int = BufferMode.CONTINUOUS,
        *,
        clock: int = ClockMode.INTERNAL,
        buffers: Optional[int] = None,
        sync: int = SyncMode.NONE,
        buffer_seconds: float = DEFAULT_BUFFER_SECONDS,
    ) -> float:
        """A clocked run at `rate` Hz in buffers of `samples_per_channel` scans; returns
        the actual rate (also kept as `rate`; a rate the clock makes only approximately
        gives an axi.CoercionWarning).

        A continuous run gets as many driver buffers as hold `buffer_seconds` of data
        (at least 4) unless `buffers` says how many; the package's reader keeps as much
        again. read() and blocks() read a buffer's worth by default.
        """
        seconds = _checks.timeout(buffer_seconds, "buffer_seconds")
        if buffers is None:
            internal = clock == ClockMode.INTERNAL
            checked_rate = _checks.rate(rate, self._facts if internal else _facts.SubsystemFacts())
            samples = _checks.count("samples_per_channel", samples_per_channel)
            buffers = _default_buffers(seconds, checked_rate, samples, self.channel_count)
        actual = super().set_timing(
            rate, samples_per_channel, buffer_mode, clock=clock, buffers=buffers, sync=sync
        )
        self._buffers = int(buffers)
        self._stream_capacity = max(int(round(seconds * actual)), int(samples_per_channel))
        self._resources.stream = None
        return actual

    def _continuous(self) -> bool:
        clocked = self._clock_mode != ClockMode.SINGLE_VALUE
        return self._buffer_mode == BufferMode.CONTINUOUS and clocked

    def _data_dtype(self) -> DType:
        return self._raw_dtype if self._raw else np.dtype(np.float64)

    def _new_array(self, samples_per_channel: int) -> Array:
        return np.empty((self.channel_count, samples_per_channel), dtype=self._data_dtype())

    # ---- the reader thread of a continuous run ----

    def _after_start(self) -> None:
        if not self._continuous():
            return
        lib, pointer, lock = self._lib, self._handle_pointer, self._call_lock
        quick = _capi.quick_library()

        def read(array: Array) -> Tuple[Array, Optional[AxiError]]:
            return _library_read(quick, pointer, lock, array, _NO_DEADLINE, True)

        def running() -> bool:
            # The library's wait with a time-out below a second only looks; through the
            # handle that keeps the interpreter's lock, the read that follows comes at once.
            with lock:
                code = quick.AxiSubsystemWaitUntilDone(pointer, 0.5)
            return bool(code == Result.TIMEOUT)

        samples = self._samples_per_channel or 1
        channels, dtype = self.channel_count, self._data_dtype()

        def finish() -> Tuple[List[Array], Optional[AxiError]]:
            with lock:
                lib.AxiSubsystemStop(pointer, int(StopKind.ORDERLY))
            return _take_rest(lib, pointer, lock, samples, channels, dtype)

        stream = _stream.Stream(
            read, running, finish, channels, samples, self._stream_capacity,
            self._buffers * samples, self.rate or 1.0, dtype, self.board_name, _READS[dtype][0],
        )
        self._resources.stream = stream
        stream.start()

    def _after_stop(self) -> None:
        stream = self._resources.stream
        if stream is None:
            return
        rest, error = _take_rest(
            self._lib, self._handle_pointer, self._call_lock, self._samples_per_channel or 1,
            self.channel_count, self._data_dtype(),
        )
        for data in rest:
            stream.append(data, None)
        stream.append(np.empty((self.channel_count, 0), self._data_dtype()), error)

    def on_samples(
        self, samples_per_channel: int, callback: Optional[Callable[[Array], object]]
    ) -> None:
        """Calls `callback` with each block of `samples_per_channel` scans of the
        continuous run, in order, as a new (channels, samples) array; None removes it.

        Threading: the callback runs on the package's reader thread of this task, never
        two at a time. An exception it raises ends the callbacks and is raised by the
        next call on the task (stop() and close() raise it after stopping or closing).
        stop() and close() wait for a callback that is running; a callback may call
        them itself. read() and blocks() are refused while a callback is set.
        """
        samples = _checks.count("samples_per_channel", samples_per_channel)
        if callback is not None and not callable(callback):
            raise ValueError(f"callback={callback!r}: it must be callable")
        if not self._continuous():
            raise ValueError("on_samples() needs a continuous run: call set_timing() first")
        self._raise_kept()
        stream = self._resources.stream
        if stream is None:
            room = samples + (self._samples_per_channel or 1)
            self._stream_capacity = max(self._stream_capacity, room)
            self.start()
            stream = self._resources.stream
            assert stream is not None
        stream.set_callback(samples, callback)

    # ---- reads ----

    def read(
        self,
        samples_per_channel: Optional[int] = None,
        *,
        timeout: float = DEFAULT_TIMEOUT,
        no_wait: bool = False,
        out: Optional[Array] = None,
    ) -> Array:
        """Reads samples of every selected channel.

        Returns an array shaped (channels, samples): float64 volts, or with `raw` the
        codes (uint16, or uint32 on boards wider than 16 bits). It has fewer samples
        than asked only when the run ended or `no_wait` returned what had arrived. A read
        that ends with a code (a time-out, an overrun's gap, an abort) raises AxiError
        with the values it copied before in the error's `data`; Ctrl-C raises
        KeyboardInterrupt with them in its `data`.
        A read waits in slices of at most 100 ms, so Ctrl-C and a close() from another
        thread end it promptly. Without timing each value is read on request. `out`, a
        C-contiguous (channels, samples) array, is filled instead of a new array (a view
        of it is returned): float64, or for raw reads uint16 or uint32.
        """
        self._raise_kept()
        seconds = _checks.timeout(timeout)
        if out is None:
            if samples_per_channel is None:
                samples_per_channel = self._samples_per_channel or 1
            wanted = _checks.count("samples_per_channel", samples_per_channel)
            array: Optional[Array] = None
        else:
            array = self._checked_out(out, samples_per_channel)
            wanted = array.shape[1]
        with self._read_lock:
            if self._closed:
                return self._read_closed()
            if self._continuous():
                return self._read_stream(array, wanted, seconds, no_wait)
            if array is None:
                array = self._new_array(wanted)
            try:
                return self._read_waiting(array, seconds, no_wait)
            except AxiError as error:
                wider = error.code == Result.SAMPLES_WIDER_THAN_16_BITS
                if out is not None or not wider or array.dtype != np.uint16:
                    raise
            self._raw_dtype = np.dtype(np.uint32)
            return self._read_waiting(self._new_array(array.shape[1]), seconds, no_wait)

    def _read_closed(self) -> Array:
        raise AxiError(Result.INVALID_TASK, function="AxiReadDblData2D")

    def _read_stream(
        self, array: Optional[Array], wanted: int, timeout: float, no_wait: bool
    ) -> Array:
        stream = self._resources.stream
        if stream is None:
            if self._stopped:
                return self._new_array(0) if array is None else array[:, :0]
            self.start()  # as the library's read would
            stream = self._resources.stream
            assert stream is not None
        if stream.has_callback:
            raise RuntimeError(
                "on_samples() takes this run's data: read() is refused while it is set"
            )
        if array is not None and array.dtype != self._data_dtype():
            raise TypeError(f"out holds {array.dtype} values; this run delivers {self._data_dtype()}")
        return stream.read(array, wanted, timeout, no_wait or self._stopped, self._closing.is_set)

    def _read_waiting(self, array: Array, timeout: float, no_wait: bool) -> Array:
        """A library read that may wait: on a thread of its own, watched in slices of at
        most 100 ms, so that Ctrl-C or a close() from another thread stops the run and
        ends it."""
        if no_wait or timeout < 1.0 or self._clock_mode == ClockMode.SINGLE_VALUE:
            # The library does not wait (its time-outs are whole seconds).
            data, error = _library_read(
                self._lib, self._handle_pointer, self._call_lock, array, timeout, no_wait
            )
            if error is not None:
                raise error
            return data
        result: List[Tuple[Array, Optional[AxiError]]] = []

        def run() -> None:
            result.append(
                _library_read(self._lib, self._handle_pointer, None, array, timeout, no_wait)
            )

        reader = threading.Thread(target=run, name=f"axi read {self.board_name}", daemon=True)
        reader.start()
        try:
            while reader.is_alive():
                if self._closing.is_set():
                    self._abort_waiting_read(reader)
                    error = AxiError(
                        Result.INVALID_TASK, _stream.CLOSED_TEXT, _READS[array.dtype][0]
                    )
                    error.data = result[0][0] if result else array[:, :0]
                    raise error
                reader.join(_stream.WAIT_SLICE)
        except AxiError:
            raise
        except BaseException as interrupt:  # Ctrl-C: the run stops, the values go with it
            self._abort_waiting_read(reader)
            interrupt.data = result[0][0] if result else array[:, :0]  # type: ignore[attr-defined]
            raise
        data, error = result[0]
        if error is not None:
            raise error
        return data

    def _abort_waiting_read(self, reader: threading.Thread) -> None:
        self._lib.AxiSubsystemStop(self._handle_pointer, int(StopKind.ABORT))
        self._stopped = True
        reader.join()

    def _checked_out(self, out: Array, samples_per_channel: Optional[int]) -> Array:
        if not isinstance(out, np.ndarray) or out.ndim != 2:
            raise ValueError("out must be a two-dimensional numpy array (channels, samples)")
        if out.dtype not in _READS:
            raise TypeError(f"out must hold float64, uint32 or uint16 values, not {out.dtype}")
        if out.dtype != np.float64 and not self._raw:
            raise TypeError(
                f"out holds {out.dtype} values, but the read gives volts: use a float64 "
                f"array, or set raw = True for the board's codes"
            )
        if not out.flags.c_contiguous or not out.flags.writeable:
            raise ValueError("out must be C-contiguous and writeable")
        if out.shape[0] != self.channel_count:
            raise ValueError(f"out has {out.shape[0]} rows for {self.channel_count} channels")
        if samples_per_channel is not None and samples_per_channel != out.shape[1]:
            raise ValueError("samples_per_channel differs from the columns of out")
        if out.shape[1] == 0:
            raise ValueError("out has no columns")
        return out

    def blocks(
        self,
        samples_per_channel: Optional[int] = None,
        *,
        count: Optional[int] = None,
        timeout: float = DEFAULT_TIMEOUT,
    ) -> Iterator[Array]:
        """Reads block after block of a continuous run, each a new (channels, samples)
        array, in order and without gaps.

        Ends after `count` blocks, or once the run has ended and what it acquired has
        been read (the last block may then be short). After stop() it only takes what
        has already arrived, without waiting. Where data is missing (an overrun) or a
        read fails, the samples before that place come as a last, short block and then
        the AxiError is raised: nothing is skipped silently.
        """
        wanted = samples_per_channel or self._samples_per_channel or 1
        delivered = 0
        while count is None or delivered < count:
            try:
                block = self.read(wanted, timeout=timeout, no_wait=self._stopped)
            except AxiError as error:
                if error.data is not None and error.data.shape[1] > 0:
                    yield error.data
                raise
            if block.shape[1] == 0:
                return
            yield block
            delivered += 1
            if block.shape[1] < wanted:
                return

    # ---- scaling and sensors ----

    def set_channel_option(
        self,
        channel: int,
        *,
        addend: float = 0.0,
        multiplier: float = 1.0,
        current_source: int = 0,
        channel_option: int = 0,
        apply_scaling: bool = True,
        apply_driver_options: bool = False,
    ) -> None:
        """Scaling of a channel's values (value * multiplier + addend) and driver options."""
        self._call(
            "AxiSubsystemSetChannelOption",
            self._handle_pointer,
            self._channel(channel),
            _checks.finite("addend", addend, "the addend"),
            _checks.finite("multiplier", multiplier, "the multiplier"),
            _checks.number("current_source", current_source),
            _checks.number("channel_option", channel_option),
            bool(apply_scaling),
            bool(apply_driver_options),
        )

    def strain_settings(
        self,
        channel: int,
        bridge_config: int,
        excitation_source: int,
        excitation_voltage: float,
        params: Sequence[float],
    ) -> None:
        """A strain-gauge channel; `params` are the six strain parameters in the library's order."""
        self._call(
            "AxiStrainChannelSettings",
            self._handle_pointer,
            self._channel(channel),
            _checks.number("bridge_config", bridge_config),
            _checks.number("excitation_source", excitation_source),
            _checks.finite("excitation_voltage", excitation_voltage, "the excitation in volts"),
            *_checks.numbers_of("params", params, 6, "a parameter"),
        )

    def bridge_sensor_settings(
        self,
        channel: int,
        excitation_source: int,
        excitation_voltage: float,
        params: Sequence[float],
    ) -> None:
        """A bridge-sensor channel; `params` are the six parameters in the library's order."""
        self._call(
            "AxiBridgeSensorChannelSettings",
            self._handle_pointer,
            self._channel(channel),
            _checks.number("excitation_source", excitation_source),
            _checks.finite("excitation_voltage", excitation_voltage, "the excitation in volts"),
            *_checks.numbers_of("params", params, 6, "a parameter"),
        )

    def set_shunt_resistor(self, channel: int, enable: bool) -> None:
        """Connects or disconnects a channel's shunt resistor."""
        self._call(
            "AxiSetShuntResistor", self._handle_pointer, self._channel(channel), bool(enable)
        )

    def thermocouple_settings(self, channel: int, thermocouple_type: int, filter_type: int) -> None:
        """A thermocouple channel: its type and the data filter."""
        self._call(
            "AxiThermocoupleChannelSettings",
            self._handle_pointer,
            self._channel(channel),
            _checks.number("thermocouple_type", thermocouple_type),
            0,
            _checks.number("filter_type", filter_type),
        )

    def rtd_settings(
        self,
        channel: int,
        rtd_type: int,
        resistive_config: int,
        coefficients: Sequence[float],
        filter_type: int,
    ) -> None:
        """An RTD channel: type, wiring, the four coefficients and the data filter."""
        d1, d2, d3, d4 = _checks.numbers_of("coefficients", coefficients, 4, "a coefficient")
        self._call(
            "AxiRtdChannelSettings",
            self._handle_pointer,
            self._channel(channel),
            _checks.number("rtd_type", rtd_type),
            _checks.number("resistive_config", resistive_config),
            d1,
            d2,
            d3,
            d4,
            _checks.number("filter_type", filter_type),
        )

    def thermistor_settings(
        self,
        channel: int,
        coefficients: Sequence[float],
        resistive_config: int,
        filter_type: int,
    ) -> None:
        """A thermistor channel: the three coefficients, wiring and the data filter."""
        t1, t2, t3 = _checks.numbers_of("coefficients", coefficients, 3, "a coefficient")
        self._call(
            "AxiThermistorChannelSettings",
            self._handle_pointer,
            self._channel(channel),
            t1,
            t2,
            t3,
            _checks.number("resistive_config", resistive_config),
            _checks.number("filter_type", filter_type),
        )

    def resistance_settings(
        self, channel: int, excitation_current: float, resistive_config: int
    ) -> None:
        """A resistance channel: excitation current (A) and wiring."""
        self._call(
            "AxiResistanceChannelSettings",
            self._handle_pointer,
            self._channel(channel),
            _checks.finite("excitation_current", excitation_current, "the excitation in amperes"),
            _checks.number("resistive_config", resistive_config),
        )

    def current_settings(self, channel: int) -> None:
        """A current channel."""
        self._call("AxiCurrentChannelSettings", self._handle_pointer, self._channel(channel), 0.0)

    def bridge_config_settings(self, channel: int, bridge_config: int) -> None:
        """The bridge configuration of a channel."""
        self._call(
            "AxiBridgeConfigChannelSettings",
            self._handle_pointer,
            self._channel(channel),
            _checks.number("bridge_config", bridge_config),
            0.0,
        )

    def set_termination_resistor(self, channel: int, enable: bool) -> None:
        """Connects or disconnects a channel's termination resistor."""
        self._call(
            "AxiSetTerminationResistor", self._handle_pointer, self._channel(channel), bool(enable)
        )

    def teds_strain(self, channel: int) -> Tuple["_teds.TedsBasic", "_teds.TedsStrain"]:
        """The strain TEDS of a channel."""
        return _teds.read_strain(self._handle_pointer, 0, self._channel(channel), True)

    def teds_bridge_sensor(self, channel: int) -> Tuple["_teds.TedsBasic", "_teds.TedsBridgeSensor"]:
        """The bridge-sensor TEDS of a channel."""
        return _teds.read_bridge_sensor(self._handle_pointer, 0, self._channel(channel), True)


def _library_read(
    lib: Any,
    pointer: Any,
    lock: Optional[threading.Lock],
    array: Array,
    timeout: float,
    no_wait: bool,
) -> Tuple[Array, Optional[AxiError]]:
    """One library read into `array`: the scans it delivered (a view of the array) and
    the error it ended with, which carries them in its `data`."""
    function, element = _READS[array.dtype]
    wanted = array.shape[1]
    size = c_uint(_element_count(array))
    samples = c_uint(wanted)
    channels = c_uint(array.shape[0])
    args = (
        byref(size),
        _first_element(array, element),
        pointer,
        byref(samples),
        byref(channels),
        float(timeout),
        int(ReadWait.NO_WAIT if no_wait else ReadWait.WAIT),
    )
    if lock is None:
        code = getattr(lib, function)(*args)
    else:
        with lock:
            code = getattr(lib, function)(*args)
    delivered = min(samples.value, wanted)
    data = array if delivered == wanted else array[:, :delivered]
    if code != 0:
        error = error_for(code, function)
        error.data = data
        return data, error
    return data, None


def _take_rest(
    lib: Any, pointer: Any, lock: threading.Lock, samples: int, channels: int, dtype: DType
) -> Tuple[List[Array], Optional[AxiError]]:
    """What a stopped run left in the library, block by block, and the error a read ended
    with. The reads do not wait: after a stop the library would wait for its time-out."""
    rest: List[Array] = []
    while True:
        array = np.empty((channels, samples), dtype=dtype)
        data, error = _library_read(lib, pointer, lock, array, _NO_DEADLINE, True)
        rest.append(data)
        if error is not None and error.code in (Result.TIMEOUT, Result.ABORTED):
            return rest, None
        if error is not None or data.shape[1] < samples:
            return rest, error


class AnalogOutput(_AnalogTask):
    """An analog-output task. write() takes numpy arrays shaped (channels, samples)."""

    subsystem_type = SubsystemType.ANALOG_OUTPUT

    def write(self, data: Any, *, start: bool = False, timeout: float = DEFAULT_TIMEOUT) -> int:
        """Writes values of the selected channels and returns the number of buffers queued.

        `data` is (channels, samples), or one channel's samples as a one-dimensional
        array: volts within the selected range, or with `raw` set the board's codes as
        whole numbers. Without timing the values go out at once, one scan after the
        other. With timing they form one buffer for the clocked run; `start` starts the
        run (a finite run's write then returns when the output has ended).
        """
        array = self._checked_data(data)
        function, element = _WRITES[array.dtype]
        queued = c_int(0)
        self._raise_kept()
        with self._call_lock:
            code = getattr(self._lib, function)(
                _element_count(array),
                self._handle_pointer,
                _checks.timeout(timeout),
                _first_element(array, element),
                array.shape[0],
                int(WriteStart.START if start else WriteStart.QUEUE),
                byref(queued),
            )
        check(code, function)
        return queued.value

    def _checked_data(self, data: Any) -> Array:
        """The data as a C-contiguous (channels, samples) array of the export's type,
        every value within what the output takes."""
        array = np.asarray(data)
        if array.ndim < 2:
            array = array.reshape(1, -1)
        elif array.ndim > 2:
            raise ValueError("data must be (channels, samples) or one channel's samples")
        if array.size == 0:
            raise ValueError("data holds no values")
        if self._raw:
            if array.dtype.kind not in "iu":
                raise ValueError(f"data holds {array.dtype} values; raw writes take whole codes")
            bits = self._facts.resolution or (16 if array.dtype.itemsize <= 2 else 32)
            top = (1 << bits) - 1
            low, high = int(array.min()), int(array.max())
            if low < 0 or high > top:
                bad = low if low < 0 else high
                raise ValueError(f"data: code {bad} is outside the output's codes 0..{top}")
            if array.dtype not in (np.uint16, np.uint32):
                array = array.astype(np.uint16 if bits <= 16 else np.uint32)
            return np.ascontiguousarray(array)
        if array.dtype in (np.uint16, np.uint32):
            raise ValueError(
                f"data holds {array.dtype} codes, but the output takes volts: "
                f"set raw = True to write codes, or give floats"
            )
        try:
            array = array.astype(np.float64, copy=False)
        except (TypeError, ValueError):
            raise ValueError(f"data holds {array.dtype} values; give volts as numbers") from None
        low_v, high_v = self._range
        inside = (array >= low_v) & (array <= high_v)  # NaN is outside
        if not inside.all():
            channel, sample = (int(i) for i in np.argwhere(~inside)[0])
            raise ValueError(
                f"data: {array[channel, sample]:g} V (channel row {channel}, sample {sample}) "
                f"is outside the output's range {low_v:g}..{high_v:g} V"
            )
        return np.ascontiguousarray(array)
