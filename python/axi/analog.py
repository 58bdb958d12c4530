"""Analog input and output tasks: channels, timing, and numpy data in and out.

Arrays are shaped (channels, samples), the library's channel-major layout, so a read or
write hands the array's memory to the library in one call: no Python loop per sample.
"""

from __future__ import annotations

from ctypes import POINTER, byref, c_double, c_int, c_uint, c_ushort
from typing import Iterable, Iterator, Optional, Sequence, Tuple, Union

import numpy as np

from .constants import (
    BufferMode,
    ClockMode,
    InputConfiguration,
    ReadWait,
    Result,
    SubsystemType,
    SyncMode,
    WriteStart,
)
from .errors import AxiError, check, error_for
from .task import DEFAULT_TIMEOUT, Task
from . import teds as _teds

Channels = Union[str, int, Iterable[int]]

_UINT32_MAX = 0xFFFFFFFF

# Element type of a host array -> the two-dimensional export for it and its C type.
_READS = {
    np.dtype(np.float64): ("AxiReadDblData2D", c_double),
    np.dtype(np.uint32): ("AxiReadU32Data2D", c_uint),
    np.dtype(np.uint16): ("AxiReadU16Data2D", c_ushort),
}
_WRITES = {
    np.dtype(np.float64): ("AxiWriteDblData2D", c_double),
    np.dtype(np.uint32): ("AxiWriteU32Data2D", c_uint),
    np.dtype(np.uint16): ("AxiWriteU16Data2D", c_ushort),
}


def channel_text(channels: Channels) -> str:
    """A channel string for the library: "0:3,8" as it is, a number, or numbers."""
    if isinstance(channels, str):
        return channels
    if isinstance(channels, (int, np.integer)):
        return str(int(channels))
    return ",".join(str(int(channel)) for channel in channels)


def _first_element(array: np.ndarray, element):
    """A pointer argument to the array's first element (the array must stay alive for
    the call). An element aliasing a writeable buffer is the cheapest way to get one."""
    if array.flags.writeable and array.size > 0:
        return byref(element.from_buffer(array))
    return array.ctypes.data_as(POINTER(element))


def _element_count(array: np.ndarray) -> int:
    if array.size > _UINT32_MAX:
        raise ValueError(f"{array.size} values are more than one call can move")
    return int(array.size)


class _AnalogTask(Task):
    def __init__(
        self,
        board: Optional[str] = None,
        element: int = 0,
        *,
        channels: Optional[Channels] = None,
        gain: float = 1,
        range: Tuple[float, float] = (-10.0, 10.0),
        input_configuration: int = InputConfiguration.SINGLE_ENDED,
    ):
        super().__init__(board, element, input_configuration=input_configuration)
        self._channel_count: Optional[int] = None
        self._samples_per_channel: Optional[int] = None
        self._raw = False
        if channels is not None:
            try:
                self.select_channels(channels, gain, range)
            except BaseException:
                self.close()
                raise

    def select_channels(
        self, channels: Channels, gain: float = 1, range: Tuple[float, float] = (-10.0, 10.0)
    ) -> int:
        """Selects the channels ("0:3,8" or numbers), one gain and the range in volts;
        returns the number of channel-list entries. Select channels before timing."""
        count = c_int(0)
        low, high = range
        self._call(
            "AxiSelectChannels",
            byref(count),
            self._handle_pointer,
            channel_text(channels).encode(),
            int(gain),
            float(low),
            float(high),
        )
        self._channel_count = count.value
        return count.value

    @property
    def channel_count(self) -> int:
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

    def set_channel_gain(self, channel: int, gain: float) -> float:
        """Sets the gain of every entry of a channel; returns the gain the board kept."""
        actual = c_double(float(gain))
        self._call("AxiSubsystemSetChannelGain", self._handle_pointer, int(channel), byref(actual))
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
        the actual rate. read() and blocks() read a buffer's worth by default."""
        actual = super().set_timing(
            rate, samples_per_channel, buffer_mode, clock=clock, buffers=buffers, sync=sync
        )
        self._samples_per_channel = int(samples_per_channel)
        return actual


class AnalogInput(_AnalogTask):
    """An analog-input task. read() gives numpy arrays shaped (channels, samples)."""

    subsystem_type = SubsystemType.ANALOG_INPUT

    def __init__(self, *args, **kwargs):
        # Raw reads use 16-bit codes until the board says its samples are wider.
        self._raw_dtype = np.dtype(np.uint16)
        super().__init__(*args, **kwargs)

    def _new_array(self, samples_per_channel: int) -> np.ndarray:
        dtype = self._raw_dtype if self._raw else np.dtype(np.float64)
        return np.empty((self.channel_count, samples_per_channel), dtype=dtype)

    def read(
        self,
        samples_per_channel: Optional[int] = None,
        *,
        timeout: float = DEFAULT_TIMEOUT,
        no_wait: bool = False,
        out: Optional[np.ndarray] = None,
    ) -> np.ndarray:
        """Reads samples of every selected channel.

        Returns an array shaped (channels, samples): float64 volts, or with `raw` the
        codes (uint16, or uint32 on boards wider than 16 bits). It has fewer samples
        than asked only when the run ended or `no_wait` returned what had arrived. A read
        that ends with a code (a time-out, an overrun's gap, an abort) raises AxiError
        with the values it copied before in the error's `data`.
        Without timing each value is read on request. `out`, a C-contiguous
        (channels, samples) array of float64, uint32 or uint16, is filled instead of a
        new array (a view of it is returned).
        """
        if out is None:
            if samples_per_channel is None:
                samples_per_channel = self._samples_per_channel or 1
            array = self._new_array(int(samples_per_channel))
        else:
            array = self._checked_out(out, samples_per_channel)
        try:
            return self._read_into(array, timeout, no_wait)
        except AxiError as error:
            wider = error.code == Result.SAMPLES_WIDER_THAN_16_BITS
            if out is not None or not wider or array.dtype != np.uint16:
                raise
        self._raw_dtype = np.dtype(np.uint32)
        return self._read_into(self._new_array(array.shape[1]), timeout, no_wait)

    def _checked_out(self, out: np.ndarray, samples_per_channel: Optional[int]) -> np.ndarray:
        if not isinstance(out, np.ndarray) or out.ndim != 2:
            raise ValueError("out must be a two-dimensional numpy array (channels, samples)")
        if out.dtype not in _READS:
            raise TypeError(f"out must hold float64, uint32 or uint16 values, not {out.dtype}")
        if not out.flags.c_contiguous or not out.flags.writeable:
            raise ValueError("out must be C-contiguous and writeable")
        if out.shape[0] != self.channel_count:
            raise ValueError(f"out has {out.shape[0]} rows for {self.channel_count} channels")
        if samples_per_channel is not None and samples_per_channel != out.shape[1]:
            raise ValueError("samples_per_channel differs from the columns of out")
        return out

    def _read_into(self, array: np.ndarray, timeout: float, no_wait: bool) -> np.ndarray:
        function, element = _READS[array.dtype]
        wanted = array.shape[1]
        size = c_uint(_element_count(array))
        samples = c_uint(wanted)
        channels = c_uint(array.shape[0])
        code = getattr(self._lib, function)(
            byref(size),
            _first_element(array, element),
            self._handle_pointer,
            byref(samples),
            byref(channels),
            float(timeout),
            int(ReadWait.NO_WAIT if no_wait else ReadWait.WAIT),
        )
        delivered = min(samples.value, wanted)
        data = array if delivered == wanted else array[:, :delivered]
        if code != 0:
            error = error_for(code, function)
            error.data = data
            raise error
        return data

    def blocks(
        self,
        samples_per_channel: Optional[int] = None,
        *,
        count: Optional[int] = None,
        timeout: float = DEFAULT_TIMEOUT,
    ) -> Iterator[np.ndarray]:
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
            int(channel),
            float(addend),
            float(multiplier),
            int(current_source),
            int(channel_option),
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
            int(channel),
            int(bridge_config),
            int(excitation_source),
            float(excitation_voltage),
            *_six(params),
        )

    def bridge_sensor_settings(
        self,
        channel: int,
        excitation_source: int,
        excitation_voltage: float,
        params: Sequence[float],
    ) -> None:
        self._call(
            "AxiBridgeSensorChannelSettings",
            self._handle_pointer,
            int(channel),
            int(excitation_source),
            float(excitation_voltage),
            *_six(params),
        )

    def set_shunt_resistor(self, channel: int, enable: bool) -> None:
        self._call("AxiSetShuntResistor", self._handle_pointer, int(channel), bool(enable))

    def thermocouple_settings(self, channel: int, thermocouple_type: int, filter_type: int) -> None:
        self._call(
            "AxiThermocoupleChannelSettings",
            self._handle_pointer,
            int(channel),
            int(thermocouple_type),
            0,
            int(filter_type),
        )

    def rtd_settings(
        self,
        channel: int,
        rtd_type: int,
        resistive_config: int,
        coefficients: Sequence[float],
        filter_type: int,
    ) -> None:
        d1, d2, d3, d4 = (float(c) for c in coefficients)
        self._call(
            "AxiRtdChannelSettings",
            self._handle_pointer,
            int(channel),
            int(rtd_type),
            int(resistive_config),
            d1,
            d2,
            d3,
            d4,
            int(filter_type),
        )

    def thermistor_settings(
        self,
        channel: int,
        coefficients: Sequence[float],
        resistive_config: int,
        filter_type: int,
    ) -> None:
        t1, t2, t3 = (float(c) for c in coefficients)
        self._call(
            "AxiThermistorChannelSettings",
            self._handle_pointer,
            int(channel),
            t1,
            t2,
            t3,
            int(resistive_config),
            int(filter_type),
        )

    def resistance_settings(
        self, channel: int, excitation_current: float, resistive_config: int
    ) -> None:
        self._call(
            "AxiResistanceChannelSettings",
            self._handle_pointer,
            int(channel),
            float(excitation_current),
            int(resistive_config),
        )

    def current_settings(self, channel: int) -> None:
        self._call("AxiCurrentChannelSettings", self._handle_pointer, int(channel), 0.0)

    def bridge_config_settings(self, channel: int, bridge_config: int) -> None:
        self._call(
            "AxiBridgeConfigChannelSettings",
            self._handle_pointer,
            int(channel),
            int(bridge_config),
            0.0,
        )

    def set_termination_resistor(self, channel: int, enable: bool) -> None:
        self._call("AxiSetTerminationResistor", self._handle_pointer, int(channel), bool(enable))

    def teds_strain(self, channel: int) -> Tuple["_teds.TedsBasic", "_teds.TedsStrain"]:
        """The strain TEDS of a channel."""
        return _teds.read_strain(self._handle_pointer, 0, int(channel), True)

    def teds_bridge_sensor(self, channel: int) -> Tuple["_teds.TedsBasic", "_teds.TedsBridgeSensor"]:
        """The bridge-sensor TEDS of a channel."""
        return _teds.read_bridge_sensor(self._handle_pointer, 0, int(channel), True)


def _six(params: Sequence[float]) -> Tuple[float, ...]:
    values = tuple(float(p) for p in params)
    if len(values) != 6:
        raise ValueError(f"six parameters are needed, not {len(values)}")
    return values


class AnalogOutput(_AnalogTask):
    """An analog-output task. write() takes numpy arrays shaped (channels, samples)."""

    subsystem_type = SubsystemType.ANALOG_OUTPUT

    def write(self, data, *, start: bool = False, timeout: float = DEFAULT_TIMEOUT) -> int:
        """Writes values of the selected channels and returns the number of buffers queued.

        `data` is (channels, samples), or one channel's samples as a one-dimensional
        array: volts as floats, or codes as uint16/uint32 when `raw` is set. Without
        timing the values go out at once, one scan after the other. With timing they
        form one buffer for the clocked run; `start` starts the run (a finite run's
        write then returns when the output has ended).
        """
        array = np.asarray(data)
        if array.dtype not in (np.uint16, np.uint32):
            array = array.astype(np.float64, copy=False)
        if array.ndim < 2:
            array = array.reshape(1, -1)
        elif array.ndim > 2:
            raise ValueError("data must be (channels, samples) or one channel's samples")
        array = np.ascontiguousarray(array)
        function, element = _WRITES[array.dtype]
        queued = c_int(0)
        code = getattr(self._lib, function)(
            _element_count(array),
            self._handle_pointer,
            float(timeout),
            _first_element(array, element),
            array.shape[0],
            int(WriteStart.START if start else WriteStart.QUEUE),
            byref(queued),
        )
        check(code, function)
        return queued.value
