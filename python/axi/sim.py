"""The simulated driver's control interface (vxsim.h): describe boards, move the manual
clock, fix inputs, read outputs, inject faults and read the call log.

The driver library is found like the axi library: the path in VXSIM_LIBRARY, else the
folder the axi library was loaded from (so both use one driver), next to the package,
then the project's build folder. Subsystem types are the library's: a quadrature
decoder element e is the driver's counter/timer element e + 2.
"""

from __future__ import annotations

import contextlib
import ctypes
import json
import threading
from ctypes import POINTER, byref, c_char_p, c_double, c_int, c_longlong, c_size_t, c_uint
from pathlib import Path
from typing import Any, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from . import _capi, _loader
from .constants import SubsystemType

LIBRARY_ENV = "VXSIM_LIBRARY"
LIBRARY_NAME = _loader.file_name("vxdaapi64")

# Driver codes the control interface returns.
VXE_NOT_SUPPORTED = 5
VXE_BUSY = 6
VXE_NO_VALUE = 36

_s = c_char_p
_i = c_int
PROTOTYPES = (
    ("vxSimReset", c_int, ()),
    ("vxSimLoadConfig", c_int, (_s,)),
    ("vxSimLastError", c_char_p, ()),
    ("vxSimSetCapability", c_int, (_s, _i, _i, _i, c_double)),
    ("vxSimFailCall", c_int, (_s, _i, c_uint, c_uint)),
    ("vxSimPostMessage", c_int, (_s, _i, _i, c_uint)),
    ("vxSimSetClock", c_int, (_i,)),
    ("vxSimAdvance", c_int, (c_double,)),
    ("vxSimSetInput", c_int, (_s, _i, _i, _i, c_double)),
    ("vxSimLastOutput", c_int, (_s, _i, _i, _i, POINTER(c_longlong))),
    ("vxSimLiveObjects", c_int, (POINTER(c_uint),) * 4),
    ("vxSimCallLog", c_size_t, (POINTER(ctypes.c_char), c_size_t)),
    ("vxSimClearLog", None, ()),
    ("vxSimScriptRunState", c_int, (_s, _i, _i, POINTER(c_int), c_uint)),
    ("vxSimEndRun", c_int, (_s, _i, _i)),
    ("vxSimTrigger", c_int, (_s, _i, _i)),
    ("vxSimStall", c_int, (_s, _i, _i, c_double)),
)


class SimError(Exception):
    """A control call failed: `code` is the driver code, `text` the driver's reason."""

    def __init__(self, code: int, text: str, function: str):
        self.code = code
        self.text = text
        self.function = function
        super().__init__(code, text)

    def __str__(self) -> str:
        return f"{self.function}: driver code {self.code}: {self.text}"


_lock = threading.Lock()
_library: Optional[ctypes.CDLL] = None


def library() -> ctypes.CDLL:
    """The simulated driver, loaded and declared at first use (after the axi library)."""
    global _library
    if _library is None:
        with _lock:
            if _library is None:
                axi_folder = _capi.library_path().parent
                dirs = [axi_folder] + [d for d in _loader.default_directories() if d != axi_folder]
                path = _loader.find(LIBRARY_ENV, LIBRARY_NAME, dirs)
                _library = _capi.declare(_loader.load(path), PROTOTYPES)
    return _library


def last_error() -> str:
    """Why the last control call (or the last failing driver call) failed."""
    text: Optional[bytes] = library().vxSimLastError()
    return text.decode("utf-8", "replace") if text else ""


def _check(code: int, function: str) -> None:
    if code != 0:
        raise SimError(code, last_error(), function)


def _subsystem(type: int, element: int) -> Tuple[int, int]:
    if int(type) == SubsystemType.QUADRATURE_DECODER:
        return int(SubsystemType.COUNTER_TIMER), int(element) + 2
    return int(type), int(element)


def reset() -> None:
    """Back to VXSIM_CONFIG or the built-in boards; closes every driver handle, so close
    the library's tasks first."""
    _check(library().vxSimReset(), "vxSimReset")


def load_description(description: Union[str, Mapping[str, Any]]) -> None:
    """Replaces the boards with a description (JSON text or a dict) and resets."""
    text = description if isinstance(description, str) else json.dumps(description)
    _check(library().vxSimLoadConfig(text.encode()), "vxSimLoadConfig")


def load_description_file(path: Union[str, Path]) -> None:
    """Replaces the boards with the description in a JSON file and resets."""
    load_description(Path(path).read_text())


def set_clock(manual: bool) -> None:
    """Manual: the model time moves only with advance(); else it follows real time."""
    _check(library().vxSimSetClock(1 if manual else 0), "vxSimSetClock")


def advance(seconds: float) -> None:
    """Moves the manual clock; every running subsystem goes through the interval and the
    notifications are posted before this returns."""
    _check(library().vxSimAdvance(float(seconds)), "vxSimAdvance")


@contextlib.contextmanager
def running_clock(step: float, limit: float = 3600.0) -> Iterator[None]:
    """Advances the manual clock by `step` again and again on a thread of its own while
    the block runs, at most `limit` seconds of model time: for a call that waits for
    the clock, such as a finite read. The model time runs ahead of any reader, so use
    advance() between the reads of a continuous run."""
    stop = threading.Event()
    failure: List[BaseException] = []

    def drive() -> None:
        moved = 0.0
        try:
            while not stop.is_set() and moved < limit:
                advance(step)
                moved += step
        except BaseException as error:  # reported when the block ends
            failure.append(error)

    thread = threading.Thread(target=drive, name="axi.sim clock", daemon=True)
    thread.start()
    try:
        yield
    finally:
        stop.set()
        thread.join()
    if failure:
        raise failure[0]


def set_capability(board: str, type: int, element: int, capability: int, value: float) -> None:
    """Sets a capability of a subsystem for later queries."""
    type, element = _subsystem(type, element)
    code = library().vxSimSetCapability(board.encode(), type, element, int(capability), value)
    _check(code, "vxSimSetCapability")


def fail_call(function: str, code: int, skip: int = 0, times: int = 1) -> None:
    """After `skip` successful calls of the driver function, its next `times` calls
    return `code`; times 0 removes the fault."""
    result = library().vxSimFailCall(function.encode(), int(code), int(skip), int(times))
    _check(result, "vxSimFailCall")


def post_message(board: str, type: int, element: int, message: int) -> None:
    """Posts a notification to the subsystem's window as the driver would."""
    type, element = _subsystem(type, element)
    code = library().vxSimPostMessage(board.encode(), type, element, int(message))
    _check(code, "vxSimPostMessage")


def set_input(board: str, type: int, element: int, channel: int, value: float) -> None:
    """Fixes an input: volts (analog input), port value (digital input), count (counter)."""
    type, element = _subsystem(type, element)
    code = library().vxSimSetInput(board.encode(), type, element, int(channel), float(value))
    _check(code, "vxSimSetInput")


def last_output(board: str, type: int, element: int, channel: int = 0) -> Optional[int]:
    """The last code of an analog output channel or value of a digital output port,
    None before the first write."""
    type, element = _subsystem(type, element)
    value = c_longlong(0)
    code = library().vxSimLastOutput(board.encode(), type, element, int(channel), byref(value))
    if code == VXE_NO_VALUE:
        return None
    _check(code, "vxSimLastOutput")
    return value.value


def live_objects() -> Mapping[str, int]:
    """How many board handles, subsystem handles, buffers and simultaneous-start lists
    callers hold now: all 0 once every task is closed."""
    counts = [c_uint(0) for _ in range(4)]
    _check(library().vxSimLiveObjects(*[byref(c) for c in counts]), "vxSimLiveObjects")
    return dict(zip(("boards", "subsystems", "buffers", "lists"), (c.value for c in counts)))


def call_log() -> str:
    """The driver calls since the reset, one line each."""
    lib = library()
    while True:
        length = lib.vxSimCallLog(None, 0)
        buffer = ctypes.create_string_buffer(length + 1)
        if lib.vxSimCallLog(buffer, len(buffer)) <= length:
            return buffer.value.decode("utf-8", "replace")


def clear_log() -> None:
    """Empties the call log."""
    library().vxSimClearLog()


def script_run_state(board: str, type: int, element: int, states: Sequence[int]) -> None:
    """The next run-state queries of the subsystem report `states`; empty clears it."""
    type, element = _subsystem(type, element)
    values = (c_int * len(states))(*states)
    code = library().vxSimScriptRunState(board.encode(), type, element, values, len(states))
    _check(code, "vxSimScriptRunState")


def end_run(board: str, type: int, element: int) -> None:
    """Ends a run as if the board had finished by itself."""
    type, element = _subsystem(type, element)
    _check(library().vxSimEndRun(board.encode(), type, element), "vxSimEndRun")


def trigger(board: str, type: int, element: int) -> None:
    """An edge at the subsystem's external trigger input: a run waiting for an external
    start trigger begins at the next tick of its clock (or, once begun, begins the next
    group of a triggered scan with an external retrigger, or takes its external reference
    trigger there). Ignored when no run waits."""
    type, element = _subsystem(type, element)
    _check(library().vxSimTrigger(board.encode(), type, element), "vxSimTrigger")


def stall(board: str, type: int, element: int, seconds: float) -> None:
    """From now on, for `seconds` of model time, the buffers the subsystem's run finishes
    are held back: an input whose buffers cannot come back meanwhile overruns."""
    type, element = _subsystem(type, element)
    code = library().vxSimStall(board.encode(), type, element, float(seconds))
    _check(code, "vxSimStall")
