"""Tasks: one opened subsystem of one board, as a context manager.

Task holds what every kind of subsystem shares (life, run control, clock, triggers,
properties); the kinds in analog, digital and counter add their data operations. The
library answers every call: an operation a kind does not have raises its AxiError.
"""

from __future__ import annotations

import ctypes
import threading
import warnings
import weakref
from ctypes import byref, c_double, c_int, c_ubyte, c_uint
from dataclasses import dataclass
from types import TracebackType
from typing import TYPE_CHECKING, Any, Dict, List, Optional, Tuple, Type

from . import _capi, _checks, _facts
from .constants import (
    INDEX_COUNT_ONLY,
    TEXT_SIZE,
    BufferMode,
    ClockMode,
    InputConfiguration,
    StopKind,
    SubsystemType,
    SyncMode,
    TriggerPolarity,
    TriggerSource,
)
from .errors import AxiError, CoercionWarning, check

if TYPE_CHECKING:
    from ._stream import Stream

# Time-outs are whole seconds for the library; a fraction is dropped.
DEFAULT_TIMEOUT = 10.0


@dataclass(frozen=True)
class BoardInfo:
    """A board's names and texts as the driver reports them, and its serial number."""

    name: str
    model: str
    text: str
    second_text: str
    serial_number: int


@dataclass(frozen=True)
class ClockProperties:
    """The clock's limits and flags, as the driver reports them."""

    frequency_max: float
    frequency_min: float
    divider_max: float
    divider_min: float
    base_frequency: float
    clock_flag_24: bool
    clock_flag_25: bool
    clock_flag_99: bool


@dataclass(frozen=True)
class ClockSettings:
    """The clock as it is set: frequency (Hz), external divider, internal or external source."""

    frequency: float
    divider: int
    internal: bool


@dataclass(frozen=True)
class TriggerProperties:
    """Which start triggers the subsystem offers, and the driver's trigger flags."""

    trigger_flag_21: bool
    external_negative: bool
    threshold_negative: bool
    external_positive: bool
    threshold_positive: bool
    software: bool
    trigger_flag_120: bool
    trigger_flag_119: bool


@dataclass(frozen=True)
class TriggerSettings:
    """The driver's own trigger codes: the start trigger and the second setting."""

    trigger: int
    secondary: int


@dataclass(frozen=True)
class ChannelListProperties:
    """The largest channel list the subsystem takes and how many entries are selected."""

    max_size: int
    channel_count: int


def _text(buffer: "ctypes.Array[ctypes.c_char]") -> str:
    return buffer.value.decode("utf-8", "replace")


# Open tasks by (board, type, element). The library closes a subsystem's earlier task
# when a new one is created for it, so the older Python object is marked closed then.
_registry_lock = threading.Lock()
_open: Dict[Tuple[str, int, int], "weakref.ReferenceType[Task]"] = {}


def open_tasks() -> List["Task"]:
    """The tasks of this process that are open, oldest first."""
    with _registry_lock:
        tasks = [ref() for ref in _open.values()]
    return [task for task in tasks if task is not None and not task.closed]


def board_names() -> List[str]:
    """The names of the installed boards, in the driver's order."""
    lib = _capi.library()
    count = c_int(0)
    check(lib.AxiGetBoardNames(byref(count), INDEX_COUNT_ONLY, None), "AxiGetBoardNames")
    names = []
    for index in range(1, count.value + 1):
        name = ctypes.create_string_buffer(TEXT_SIZE)
        check(lib.AxiGetBoardNames(byref(count), index, name), "AxiGetBoardNames")
        names.append(_text(name))
    return names


class _Resources:
    """What a task's finalizer must end before the handle is closed: its reader thread."""

    def __init__(self) -> None:
        self.stream: Optional["Stream"] = None


def _close_handle(lib: ctypes.CDLL, handle: int, resources: _Resources) -> int:
    if resources.stream is not None:
        resources.stream.halt()
    code: int = lib.AxiCloseTask(byref(c_int(handle)))
    return code


class Task:
    """One subsystem of one board. Use it in a `with` block, or call close().

    `board` None takes the first installed board. Settings are checked against what the
    subsystem reports before the library sees them (a ValueError names the argument, the
    value and what is allowed).

    Threads: one task should be used by one thread at a time; different tasks may be used
    from different threads. close() may come from any thread: a read that waits on
    another thread then ends (within 200 ms) with an AxiError. A continuous analog-input
    run has a reader thread of its own (see AnalogInput.on_samples).
    """

    subsystem_type: SubsystemType = SubsystemType.ANALOG_INPUT

    def __init__(
        self,
        board: Optional[str] = None,
        element: int = 0,
        *,
        input_configuration: int = InputConfiguration.SINGLE_ENDED,
    ) -> None:
        self._lib = _capi.library()
        if board is None:
            names = board_names()
            board = names[0] if names else ""
        if not isinstance(board, str):
            raise ValueError(f"board={board!r}: give the board's name as a text")
        self.board_name = board
        self.element = _checks.count("element", element, 0, 0x7FFFFFFF)
        self._handle = c_int(0)
        # One pointer object for every call that takes the task handle.
        self._handle_pointer = ctypes.pointer(self._handle)
        self._closed = True
        # Set by stop(), cleared by start() and set_timing(): reads then only drain.
        self._stopped = False
        # The actual rate of the last set_timing(), None before.
        self.rate: Optional[float] = None
        self._buffer_mode: Optional[int] = None
        self._clock_mode: int = ClockMode.SINGLE_VALUE
        # Library calls of the reader thread and of the task's users, one at a time.
        self._call_lock = threading.Lock()
        # Held by a read while it runs; close() from another thread takes it after
        # telling the read to end (_closing).
        self._read_lock = threading.Lock()
        self._closing = threading.Event()
        self._resources = _Resources()
        # An exception a callback raised, raised by the next call on the task.
        self._kept_error: Optional[BaseException] = None
        key = (board, int(self.subsystem_type), self.element)
        with _registry_lock:
            earlier_ref = _open.get(key)
        previous = earlier_ref() if earlier_ref is not None else None
        self._facts: _facts.SubsystemFacts
        if previous is not None and not previous.closed:
            # The library closes it for this one; the driver's subsystem is still its.
            self._facts = previous._facts
        else:
            self._facts = _facts.from_driver(board, int(self.subsystem_type), self.element)
        check(
            self._lib.AxiCreateTask(
                self._handle_pointer,
                board.encode(),
                int(self.subsystem_type),
                self.element,
                int(input_configuration),
            ),
            "AxiCreateTask",
        )
        self._closed = False
        self._finalizer = weakref.finalize(
            self, _close_handle, self._lib, self._handle.value, self._resources
        )
        with _registry_lock:
            earlier = _open.get(key)
            _open[key] = weakref.ref(self)
        earlier_task = earlier() if earlier is not None else None
        if earlier_task is not None and earlier_task is not self:
            earlier_task._forget()

    # ---- life ----

    @property
    def handle(self) -> int:
        """The library's task handle."""
        return self._handle.value

    @property
    def closed(self) -> bool:
        """True once the task is closed (also when a newer task took its subsystem)."""
        return self._closed

    def _forget(self) -> None:
        self._closed = True
        self._closing.set()
        self._halt_stream()
        self._finalizer.detach()

    def close(self) -> None:
        """Closes the task (stopping it); closing a closed task does nothing.

        From another thread it ends a read that waits (within 200 ms) and waits for a
        running on_samples callback. An exception a callback raised and nobody has seen
        yet is raised after closing.
        """
        if self._closed:
            return
        self._closing.set()
        self._halt_stream()
        with self._read_lock:
            if self._closed:
                return
            self._forget()
            key = (self.board_name, int(self.subsystem_type), self.element)
            with _registry_lock:
                if key in _open and _open[key]() is self:
                    del _open[key]
            with self._call_lock:
                code = self._lib.AxiCloseTask(byref(c_int(self._handle.value)))
        self._raise_kept()
        check(code, "AxiCloseTask")

    # ---- the reader thread's part (analog input overrides) ----

    def _halt_stream(self) -> None:
        """Ends the reader thread of a continuous run, if there is one."""
        stream = self._resources.stream
        if stream is not None:
            stream.halt()
            self._take_callback_error(stream)

    def _take_callback_error(self, stream: "Stream") -> None:
        if stream.callback_error is not None and self._kept_error is None:
            self._kept_error = stream.callback_error
            stream.callback_error = None

    def _raise_kept(self) -> None:
        """Raises, once, the exception an on_samples callback raised."""
        stream = self._resources.stream
        if stream is not None:
            self._take_callback_error(stream)
        if self._kept_error is not None:
            error, self._kept_error = self._kept_error, None
            raise error

    def __enter__(self) -> "Task":
        return self

    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        tb: Optional[TracebackType],
    ) -> None:
        if exc_type is None:
            self.close()
            return
        # The block's own exception is the one that matters; a failing close must not hide it.
        try:
            self.close()
        except AxiError:
            pass

    def __repr__(self) -> str:
        state = "closed" if self._closed else f"handle {self.handle}"
        return f"<{type(self).__name__} {self.board_name!r} element {self.element}, {state}>"

    def _call(self, function: str, *args: Any) -> None:
        self._raise_kept()
        with self._call_lock:
            code = getattr(self._lib, function)(*args)
        check(code, function)

    # ---- run control ----

    def check_status(self) -> None:
        """Raises the error a run reported since the last check, if any."""
        self._call("AxiCheckStatus", self._handle_pointer)

    def config(self) -> None:
        """Commits the settings made so far to the driver."""
        self._call("AxiSubsystemConfig", self._handle_pointer)

    def start(self) -> None:
        """Starts the run set up by set_timing() (or arms it for its trigger)."""
        self._start_library()
        self._after_start()

    def _start_library(self) -> None:
        self._call("AxiSubsystemStart", self._handle_pointer)
        self._stopped = False

    def _after_start(self) -> None:
        """Called once the library started a run."""

    def stop(self, orderly: bool = True) -> None:
        """Stops a run: orderly finishes the buffer in progress, otherwise it is aborted.
        Waits for an on_samples callback that is running; after an orderly stop, reads
        take what had arrived, without waiting."""
        self._raise_kept()
        self._halt_stream()
        kind = StopKind.ORDERLY if orderly else StopKind.ABORT
        self._stopped = True
        self._call("AxiSubsystemStop", self._handle_pointer, int(kind))
        self._after_stop()
        self._raise_kept()

    def _after_stop(self) -> None:
        """Called once the library stopped a run."""

    def abort(self) -> None:
        """Stops a run at once, dropping the buffer in progress."""
        self.stop(orderly=False)

    def wait_until_done(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Waits until the run has ended (whole seconds; 0 waits without limit)."""
        self._call(
            "AxiSubsystemWaitUntilDone", self._handle_pointer, _checks.timeout(timeout)
        )

    def _buffer_modes(self) -> Tuple[BufferMode, ...]:
        return (BufferMode.FINITE, BufferMode.CONTINUOUS, BufferMode.RESEND)

    def set_timing(
        self,
        rate: float,
        samples_per_channel: int,
        buffer_mode: int,
        *,
        clock: int = ClockMode.INTERNAL,
        buffers: int = 4,
        sync: int = SyncMode.NONE,
    ) -> float:
        """Sets up a clocked run (or single values with ClockMode.SINGLE_VALUE) and returns
        the rate the board's clock actually gives, also kept as `rate`.

        The rate must lie within the clock's limits; one the clock makes only
        approximately is set, with an axi.CoercionWarning naming the actual rate.
        """
        return self._set_timing(rate, samples_per_channel, buffer_mode, clock, buffers, sync)

    def _checked_timing(
        self, rate: float, samples_per_channel: int, buffer_mode: int, clock: int,
        buffers: int, sync: int,
    ) -> Tuple[float, int, int, int, int, int]:
        mode = _checks.choice("buffer_mode", buffer_mode, BufferMode, self._buffer_modes())
        clock_mode = _checks.choice("clock", clock, ClockMode)
        sync_mode = _checks.choice("sync", sync, SyncMode)
        samples = _checks.count("samples_per_channel", samples_per_channel)
        count = _checks.count("buffers", buffers)
        if clock_mode == ClockMode.INTERNAL:
            checked_rate = _checks.rate(rate, self._facts)
        else:
            checked_rate = _checks.rate(rate, _facts.SubsystemFacts())
        return checked_rate, samples, mode, clock_mode, count, sync_mode

    def _set_timing(
        self, rate: float, samples_per_channel: int, buffer_mode: int, clock: int,
        buffers: int, sync: int,
    ) -> float:
        checked = self._checked_timing(rate, samples_per_channel, buffer_mode, clock, buffers, sync)
        checked_rate, samples, mode, clock_mode, count, sync_mode = checked
        self._halt_stream()
        actual = c_double(0.0)
        self._call(
            "AxiSetTiming",
            byref(actual),
            self._handle_pointer,
            mode,
            samples,
            checked_rate,
            clock_mode,
            count,
            sync_mode,
        )
        self._stopped = False
        self._buffer_mode = mode
        self._clock_mode = clock_mode
        self.rate = actual.value
        if clock_mode == ClockMode.INTERNAL and abs(actual.value - checked_rate) > 1e-9 * checked_rate:
            warnings.warn(
                CoercionWarning(
                    f"rate={rate!r} Hz is not a rate the clock makes; it runs at "
                    f"{actual.value:.10g} Hz (the task's rate)"
                ),
                stacklevel=3,
            )
        return actual.value

    # ---- triggers ----

    def set_trigger(
        self, type: int, polarity: int = TriggerPolarity.POSITIVE, level: float = 0.0
    ) -> None:
        """The start trigger: TriggerType, TriggerPolarity and, for a threshold, the level in volts."""
        self._call(
            "AxiSetTrigger",
            self._handle_pointer,
            _checks.number("type", type),
            _checks.number("polarity", polarity),
            _checks.finite("level", level, "the level in volts"),
        )

    def set_trigger_threshold_channel(self, channel: int) -> None:
        """The channel whose level a threshold trigger compares."""
        channel = _checks.number("channel", channel)
        self._call("AxiSetTriggerThresholdChannel", self._handle_pointer, channel)

    def set_reference_trigger(
        self,
        type: int,
        polarity: int = TriggerPolarity.POSITIVE,
        post_trigger_scans: int = 0,
        level: float = 0.0,
        threshold_channel: int = 0,
    ) -> None:
        """The reference trigger: the run ends `post_trigger_scans` scans after it."""
        self._call(
            "AxiSetReferenceTrigger",
            self._handle_pointer,
            _checks.number("type", type),
            _checks.number("polarity", polarity),
            _checks.count("post_trigger_scans", post_trigger_scans, 0),
            _checks.finite("level", level, "the level in volts"),
            _checks.number("threshold_channel", threshold_channel),
        )

    def set_triggered_scan(
        self,
        enable: bool,
        scan_count: int = 1,
        retrigger_source: int = TriggerSource.SOFTWARE,
        frequency: float = 0.0,
    ) -> None:
        """Triggered scans: `scan_count` scans on each retrigger from `retrigger_source` (a
        TriggerSource; software retriggers at `frequency` Hz)."""
        self._call(
            "AxiSetTriggeredScan",
            self._handle_pointer,
            bool(enable),
            0,
            _checks.count("scan_count", scan_count, 0),
            _checks.number("retrigger_source", retrigger_source),
            _checks.finite("frequency", frequency, "the retrigger frequency in Hz", 0.0),
        )

    def trigger_settings(self) -> TriggerSettings:
        """The driver's trigger codes as they are set."""
        return self.set_trigger_settings()

    def set_trigger_settings(
        self, trigger: Optional[int] = None, secondary: Optional[int] = None
    ) -> TriggerSettings:
        """Sets the driver trigger code (a TriggerSource) and the second setting given, and
        returns both as they then are."""
        code = c_uint(0 if trigger is None else _checks.unsigned("trigger", trigger))
        second = c_uint(0 if secondary is None else _checks.unsigned("secondary", secondary))
        self._call(
            "AxiTriggerSettings",
            self._handle_pointer,
            byref(code),
            byref(second),
            trigger is not None,
            secondary is not None,
        )
        return TriggerSettings(code.value, second.value)

    def trigger_properties(self) -> TriggerProperties:
        """Which start triggers the subsystem offers."""
        flags = [c_ubyte(0) for _ in range(8)]
        self._call("AxiTriggerProperties", self._handle_pointer, *(byref(f) for f in flags))
        return TriggerProperties(*(bool(f.value) for f in flags))

    # ---- clock and properties ----

    def clock_settings(self) -> ClockSettings:
        """The clock as it is set."""
        return self.set_clock()

    def set_clock(
        self,
        frequency: Optional[float] = None,
        divider: Optional[int] = None,
        internal: Optional[bool] = None,
    ) -> ClockSettings:
        """Sets what is given and returns the clock settings as they then are."""
        hertz = 0.0
        if frequency is not None:
            hertz = _checks.finite("frequency", frequency, "the frequency in Hz")
        f = c_double(hertz)
        d = c_uint(0 if divider is None else _checks.unsigned("divider", divider))
        i = c_ubyte(1 if internal else 0)
        self._call(
            "AxiClockSettings",
            self._handle_pointer,
            byref(f),
            byref(d),
            byref(i),
            frequency is not None,
            divider is not None,
            internal is not None,
        )
        return ClockSettings(f.value, d.value, bool(i.value))

    def clock_properties(self) -> ClockProperties:
        """The clock's limits and flags."""
        values = [c_double(0.0) for _ in range(5)]
        flags = [c_ubyte(0) for _ in range(3)]
        self._call(
            "AxiClockProperties",
            self._handle_pointer,
            *(byref(v) for v in values),
            *(byref(f) for f in flags),
        )
        limits = [v.value for v in values]
        return ClockProperties(*limits, *(bool(f.value) for f in flags))  # type: ignore[arg-type]

    def channel_list_properties(self) -> ChannelListProperties:
        """The largest channel list and the number of entries selected."""
        size = c_int(0)
        count = c_int(0)
        self._call("AxiChannelListProperties", self._handle_pointer, byref(size), byref(count))
        return ChannelListProperties(size.value, count.value)

    def capability_values(self, capability: int) -> List[Tuple[float, float]]:
        """Every value pair the driver lists for a capability."""
        count = c_int(0)
        first = c_double(0.0)
        second = c_double(0.0)
        args = (byref(count), INDEX_COUNT_ONLY, byref(first), byref(second))
        capability = _checks.number("capability", capability)
        self._call("AxiSubsystemProperties", self._handle_pointer, capability, *args)
        values = []
        for index in range(1, count.value + 1):
            self._call(
                "AxiSubsystemProperties",
                self._handle_pointer,
                capability,
                byref(count),
                index,
                byref(first),
                byref(second),
            )
            values.append((first.value, second.value))
        return values

    @property
    def board(self) -> BoardInfo:
        """The task's board: names, texts and serial number."""
        buffers = [ctypes.create_string_buffer(TEXT_SIZE) for _ in range(4)]
        second_text, name, model, text = buffers
        self._call("AxiBoardProperties", self._handle_pointer, second_text, name, model, text)
        serial = c_int(0)
        self._call("AxiBoardSerialNumber", self._handle_pointer, byref(serial))
        return BoardInfo(_text(name), _text(model), _text(text), _text(second_text), serial.value)


def simultaneous_start(*tasks: Task) -> None:
    """Starts the tasks at one instant: binds them to one simultaneous-start list, then
    starts each; the driver starts them all with the last one."""
    handles = (c_int * len(tasks))(*(task.handle for task in tasks))
    check(_capi.library().AxiSimultaneousStart(handles, len(tasks)), "AxiSimultaneousStart")
    for task in tasks:
        task._start_library()
    # Reader threads only once the last start has started them all: a read of a task
    # that waits for its list would configure it again.
    for task in tasks:
        task._after_start()


# Subsystems a short-lived task may open to read a board's properties, cheapest first.
_PROBE_KINDS = (
    SubsystemType.DIGITAL_INPUT,
    SubsystemType.DIGITAL_OUTPUT,
    SubsystemType.COUNTER_TIMER,
    SubsystemType.ANALOG_OUTPUT,
    SubsystemType.ANALOG_INPUT,
)


class _ProbeTask(Task):
    """A short-lived task of any kind, to read a board's properties."""

    def __init__(self, board: str, subsystem_type: SubsystemType) -> None:
        self.subsystem_type = subsystem_type
        super().__init__(board, 0)


def board_info(name: str) -> BoardInfo:
    """A board's properties: through an open task of this process on that board, else
    through a short-lived task on one of its subsystems."""
    for task in open_tasks():
        if task.board_name == name:
            return task.board
    last_error: Optional[AxiError] = None
    for kind in _PROBE_KINDS:
        try:
            with _ProbeTask(name, kind) as probe:
                return probe.board
        except AxiError as error:
            last_error = error
    assert last_error is not None
    raise last_error


def boards() -> List[BoardInfo]:
    """Every installed board with its properties."""
    return [board_info(name) for name in board_names()]
