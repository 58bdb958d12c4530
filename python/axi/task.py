"""Tasks: one opened subsystem of one board, as a context manager.

Task holds what every kind of subsystem shares (life, run control, clock, triggers,
properties); the kinds in analog, digital and counter add their data operations. The
library answers every call: an operation a kind does not have raises its AxiError.
"""

from __future__ import annotations

import ctypes
import threading
import weakref
from ctypes import byref, c_double, c_int, c_ubyte, c_uint
from dataclasses import dataclass
from typing import Dict, List, Optional, Tuple

from . import _capi
from .constants import (
    INDEX_COUNT_ONLY,
    TEXT_SIZE,
    ClockMode,
    InputConfiguration,
    StopKind,
    SubsystemType,
    SyncMode,
    TriggerPolarity,
    TriggerSource,
)
from .errors import AxiError, check

# Time-outs are whole seconds for the library; a fraction is dropped.
DEFAULT_TIMEOUT = 10.0


@dataclass(frozen=True)
class BoardInfo:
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
    max_size: int
    channel_count: int


def _text(buffer: ctypes.Array) -> str:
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


def _close_handle(lib: ctypes.CDLL, handle: int) -> int:
    return lib.AxiCloseTask(byref(c_int(handle)))


class Task:
    """One subsystem of one board. Use it in a `with` block, or call close().

    `board` None takes the first installed board. One task should be used by one thread
    at a time; different tasks may be used from different threads.
    """

    subsystem_type: SubsystemType = SubsystemType.ANALOG_INPUT

    def __init__(
        self,
        board: Optional[str] = None,
        element: int = 0,
        *,
        input_configuration: int = InputConfiguration.SINGLE_ENDED,
    ):
        self._lib = _capi.library()
        if board is None:
            names = board_names()
            board = names[0] if names else ""
        self.board_name = board
        self.element = int(element)
        self._handle = c_int(0)
        # One pointer object for every call that takes the task handle.
        self._handle_pointer = ctypes.pointer(self._handle)
        self._closed = True
        # Set by stop(), cleared by start() and set_timing(): reads then only drain.
        self._stopped = False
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
        self._finalizer = weakref.finalize(self, _close_handle, self._lib, self._handle.value)
        key = (board, int(self.subsystem_type), self.element)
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
        return self._closed

    def _forget(self) -> None:
        self._closed = True
        self._finalizer.detach()

    def close(self) -> None:
        """Closes the task (stopping it); closing a closed task does nothing."""
        if self._closed:
            return
        self._forget()
        key = (self.board_name, int(self.subsystem_type), self.element)
        with _registry_lock:
            if key in _open and _open[key]() is self:
                del _open[key]
        check(self._lib.AxiCloseTask(byref(c_int(self._handle.value))), "AxiCloseTask")

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb) -> None:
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

    def _call(self, function: str, *args) -> None:
        check(getattr(self._lib, function)(*args), function)

    # ---- run control ----

    def check_status(self) -> None:
        """Raises the error a run reported since the last check, if any."""
        self._call("AxiCheckStatus", self._handle_pointer)

    def config(self) -> None:
        """Commits the settings made so far to the driver."""
        self._call("AxiSubsystemConfig", self._handle_pointer)

    def start(self) -> None:
        self._call("AxiSubsystemStart", self._handle_pointer)
        self._stopped = False

    def stop(self, orderly: bool = True) -> None:
        """Stops a run: orderly finishes the buffer in progress, otherwise it is aborted."""
        kind = StopKind.ORDERLY if orderly else StopKind.ABORT
        self._call("AxiSubsystemStop", self._handle_pointer, int(kind))
        self._stopped = True

    def abort(self) -> None:
        self.stop(orderly=False)

    def wait_until_done(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        self._call("AxiSubsystemWaitUntilDone", self._handle_pointer, float(timeout))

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
        the rate the board's clock actually gives."""
        actual = c_double(0.0)
        self._call(
            "AxiSetTiming",
            byref(actual),
            self._handle_pointer,
            int(buffer_mode),
            int(samples_per_channel),
            float(rate),
            int(clock),
            int(buffers),
            int(sync),
        )
        self._stopped = False
        return actual.value

    # ---- triggers ----

    def set_trigger(
        self, type: int, polarity: int = TriggerPolarity.POSITIVE, level: float = 0.0
    ) -> None:
        """The start trigger: TriggerType, TriggerPolarity and, for a threshold, the level in volts."""
        self._call("AxiSetTrigger", self._handle_pointer, int(type), int(polarity), float(level))

    def set_trigger_threshold_channel(self, channel: int) -> None:
        self._call("AxiSetTriggerThresholdChannel", self._handle_pointer, int(channel))

    def set_reference_trigger(
        self,
        type: int,
        polarity: int = TriggerPolarity.POSITIVE,
        post_trigger_scans: int = 0,
        level: float = 0.0,
        threshold_channel: int = 0,
    ) -> None:
        self._call(
            "AxiSetReferenceTrigger",
            self._handle_pointer,
            int(type),
            int(polarity),
            int(post_trigger_scans),
            float(level),
            int(threshold_channel),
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
            int(scan_count),
            int(retrigger_source),
            float(frequency),
        )

    def trigger_settings(self) -> TriggerSettings:
        return self.set_trigger_settings()

    def set_trigger_settings(
        self, trigger: Optional[int] = None, secondary: Optional[int] = None
    ) -> TriggerSettings:
        """Sets the driver trigger code (a TriggerSource) and the second setting given, and
        returns both as they then are."""
        code = c_uint(0 if trigger is None else int(trigger))
        second = c_uint(0 if secondary is None else int(secondary))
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
        flags = [c_ubyte(0) for _ in range(8)]
        self._call("AxiTriggerProperties", self._handle_pointer, *(byref(f) for f in flags))
        return TriggerProperties(*(bool(f.value) for f in flags))

    # ---- clock and properties ----

    def clock_settings(self) -> ClockSettings:
        return self.set_clock()

    def set_clock(
        self,
        frequency: Optional[float] = None,
        divider: Optional[int] = None,
        internal: Optional[bool] = None,
    ) -> ClockSettings:
        """Sets what is given and returns the clock settings as they then are."""
        f = c_double(0.0 if frequency is None else float(frequency))
        d = c_uint(0 if divider is None else int(divider))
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
        values = [c_double(0.0) for _ in range(5)]
        flags = [c_ubyte(0) for _ in range(3)]
        self._call(
            "AxiClockProperties",
            self._handle_pointer,
            *(byref(v) for v in values),
            *(byref(f) for f in flags),
        )
        return ClockProperties(*(v.value for v in values), *(bool(f.value) for f in flags))

    def channel_list_properties(self) -> ChannelListProperties:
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
        self._call("AxiSubsystemProperties", self._handle_pointer, int(capability), *args)
        values = []
        for index in range(1, count.value + 1):
            self._call(
                "AxiSubsystemProperties",
                self._handle_pointer,
                int(capability),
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
        task.start()


# Subsystems a short-lived task may open to read a board's properties, cheapest first.
_PROBE_KINDS = (
    SubsystemType.DIGITAL_INPUT,
    SubsystemType.DIGITAL_OUTPUT,
    SubsystemType.COUNTER_TIMER,
    SubsystemType.ANALOG_OUTPUT,
    SubsystemType.ANALOG_INPUT,
)


class _ProbeTask(Task):
    def __init__(self, board: str, subsystem_type: SubsystemType):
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
