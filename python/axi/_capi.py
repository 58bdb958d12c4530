"""The C interface of the axi library as ctypes declarations, one per export of axi.h.

Every export gets its exact argument and result types, so ctypes converts and checks
each argument. The table follows the header's order; a test compares it with the header.
"""

from __future__ import annotations

import ctypes
import threading
from ctypes import POINTER, c_char, c_char_p, c_double, c_int, c_ubyte, c_uint, c_uint64, c_ushort
from pathlib import Path
from typing import Any, Dict, Optional, Sequence, Tuple

# (name, result type, argument types) of one export.
Prototype = Tuple[str, Any, Tuple[Any, ...]]

from . import _loader

LIBRARY_ENV = "AXI_LIBRARY"
LIBRARY_NAME = _loader.file_name("axi")
# The driver libraries the axi library links with by name.
DRIVER_NAMES = (_loader.file_name("vxdaapi64"), _loader.file_name("VXMEM64"))


class TedsBasicInfo(ctypes.Structure):
    _fields_ = [
        ("manufacturerId", ctypes.c_int32),
        ("modelNumber", ctypes.c_int32),
        ("versionNumber", ctypes.c_int32),
        ("serialNumber", ctypes.c_int32),
        ("versionLetter", c_char),
    ]


class TedsStrainInfo(ctypes.Structure):
    _fields_ = [
        ("d0", c_double),
        ("i0", ctypes.c_int32),
        ("i1", ctypes.c_int32),
        ("i2", ctypes.c_int32),
        ("i3", ctypes.c_int32),
        ("i4", ctypes.c_int32),
        ("f", ctypes.c_float * 13),
        ("text", c_char * 3),
    ]


class TedsBridgeSensorInfo(ctypes.Structure):
    _fields_ = [
        ("d0", c_double),
        ("i", ctypes.c_int32 * 6),
        ("f", ctypes.c_float * 8),
        ("text", c_char * 3),
    ]


_int_p = POINTER(c_int)
_uint_p = POINTER(c_uint)
_double_p = POINTER(c_double)
_flag_p = POINTER(c_ubyte)
_u16_p = POINTER(c_ushort)
_text_buffer = POINTER(c_char)
_flag = c_ubyte
_task = _int_p

# (name, result type, argument types), in the order of axi.h.
PROTOTYPES: Tuple[Prototype, ...] = (
    # Task life and status
    ("AxiCreateTask", c_int, (_task, c_char_p, c_int, c_int, c_int)),
    ("AxiCloseTask", c_int, (_task,)),
    ("AxiCheckStatus", c_int, (_task,)),
    ("AxiGetErrorString", c_char_p, (_int_p, c_int)),
    # Configuration
    ("AxiSelectChannels", c_int, (_int_p, _task, c_char_p, c_int, c_double, c_double)),
    ("AxiSelectRawFormat", c_int, (_task, _flag)),
    ("AxiSetTiming", c_int, (_double_p, _task, c_uint, c_uint, c_double, c_int, c_int, c_uint)),
    ("AxiSubsystemConfig", c_int, (_task,)),
    ("AxiSubsystemSetChannelGain", c_int, (_task, c_int, _double_p)),
    ("AxiSubsystemSetChannelOption", c_int,
     (_task, c_uint, c_double, c_double, c_int, c_int, _flag, _flag)),
    # Triggering
    ("AxiSetTrigger", c_int, (_task, c_int, c_int, c_double)),
    ("AxiSetTriggerThresholdChannel", c_int, (_task, c_int)),
    ("AxiSetReferenceTrigger", c_int, (_task, c_int, c_int, c_uint, c_double, c_int)),
    ("AxiSetTriggeredScan", c_int, (_task, _flag, c_uint, c_uint, c_int, c_double)),
    ("AxiTriggerSettings", c_int, (_task, _uint_p, _uint_p, _flag, _flag)),
    ("AxiTriggerProperties", c_int, (_task,) + (_flag_p,) * 8),
    # Clock and properties
    ("AxiClockSettings", c_int, (_task, _double_p, _uint_p, _flag_p, _flag, _flag, _flag)),
    ("AxiClockProperties", c_int, (_task,) + (_double_p,) * 5 + (_flag_p,) * 3),
    ("AxiChannelListProperties", c_int, (_task, _int_p, _int_p)),
    ("AxiSubsystemProperties", c_int, (_task, c_int, _int_p, c_int, _double_p, _double_p)),
    # Reads
    ("AxiReadDblDataPt", c_int, (_double_p, _task, c_double)),
    ("AxiReadU32DataPt", c_int, (_uint_p, _task, c_double)),
    ("AxiReadU16DataPt", c_int, (_u16_p, _task, c_double)),
    ("AxiReadDblData1D", c_int, (_int_p, _double_p, _task, c_double, _flag)),
    ("AxiReadU32Data1D", c_int, (_int_p, _uint_p, _task, c_double, _flag)),
    ("AxiReadU16Data1D", c_int, (_int_p, _u16_p, _task, c_double, _flag)),
    ("AxiReadDblData2D", c_int, (_uint_p, _double_p, _task, _uint_p, _uint_p, c_double, _flag)),
    ("AxiReadU32Data2D", c_int, (_uint_p, _uint_p, _task, _uint_p, _uint_p, c_double, _flag)),
    ("AxiReadU16Data2D", c_int, (_uint_p, _u16_p, _task, _uint_p, _uint_p, c_double, _flag)),
    # Writes
    ("AxiWriteDblDataPt", c_int, (_task, c_double, _double_p)),
    ("AxiWriteU32DataPt", c_int, (_task, c_double, _uint_p)),
    ("AxiWriteU16DataPt", c_int, (_task, c_double, _u16_p)),
    ("AxiWriteDblData1D", c_int, (c_uint, _task, c_double, _double_p, _int_p)),
    ("AxiWriteU32Data1D", c_int, (c_uint, _task, c_double, _uint_p, _int_p)),
    ("AxiWriteU16Data1D", c_int, (c_uint, _task, c_double, _u16_p, _int_p)),
    ("AxiWriteDblData2D", c_int, (c_uint, _task, c_double, _double_p, c_uint, _flag, _int_p)),
    ("AxiWriteU32Data2D", c_int, (c_uint, _task, c_double, _uint_p, c_uint, _flag, _int_p)),
    ("AxiWriteU16Data2D", c_int, (c_uint, _task, c_double, _u16_p, c_uint, _flag, _int_p)),
    # Run control
    ("AxiSubsystemStart", c_int, (_task,)),
    ("AxiSubsystemStop", c_int, (_task, _flag)),
    ("AxiSubsystemWaitUntilDone", c_int, (_task, c_double)),
    ("AxiSimultaneousStart", c_int, (_int_p, c_uint)),
    # Counter/timer and quadrature decoder
    ("AxiSubsystemSetCtrContMeasureMode", c_int, (_task, c_uint, c_uint)),
    ("AxiSubsystemSetCtrCountMode", c_int, (_task, c_int)),
    ("AxiSubsystemSetCtrFreqMode", c_int, (_task, c_int)),
    ("AxiSubsystemSetCtrOneShotMode", c_int, (_double_p, _task, c_double, c_int, c_uint)),
    ("AxiSubsystemSetCtrOneShotRepeatMode", c_int, (_double_p, _task, c_double, c_int, c_uint)),
    ("AxiSubsystemSetCtrPeriodMode", c_int, (_task, c_int)),
    ("AxiSubsystemSetCtrRateMode", c_int, (_double_p, _task, c_double, c_double, c_int)),
    ("AxiSubsystemSetCtrMeasureMode", c_int, (_task, c_uint, c_uint)),
    ("AxiSubsystemSetCtrUpDownMode", c_int, (_task,)),
    ("AxiSubsystemSetQuadEncoder", c_int, (_task, c_uint, c_uint, _flag)),
    # Sensor channel settings
    ("AxiStrainChannelSettings", c_int,
     (_task, c_int, c_int, c_int, c_double) + (c_double,) * 6),
    ("AxiBridgeSensorChannelSettings", c_int, (_task, c_int, c_int, c_double) + (c_double,) * 6),
    ("AxiSetShuntResistor", c_int, (_task, c_int, _flag)),
    ("AxiThermocoupleChannelSettings", c_int, (_task, c_int, c_int, _flag, c_int)),
    ("AxiRtdChannelSettings", c_int,
     (_task, c_int, c_int, c_int, c_double, c_double, c_double, c_double, c_int)),
    ("AxiThermistorChannelSettings", c_int,
     (_task, c_int, c_double, c_double, c_double, c_int, c_int)),
    ("AxiResistanceChannelSettings", c_int, (_task, c_int, c_double, c_int)),
    ("AxiCurrentChannelSettings", c_int, (_task, c_int, c_double)),
    ("AxiBridgeConfigChannelSettings", c_int, (_task, c_int, c_int, c_double)),
    ("AxiSetTerminationResistor", c_int, (_task, c_int, _flag)),
    # TEDS
    ("AxiGetTedsStrainInfo", c_int,
     (_task, POINTER(TedsBasicInfo), POINTER(TedsStrainInfo), c_uint64, c_int, _flag)),
    ("AxiGetTedsBridgeSensorInfo", c_int,
     (_task, POINTER(TedsBasicInfo), POINTER(TedsBridgeSensorInfo), c_uint64, c_int, _flag)),
    # Board queries
    ("AxiBoardProperties", c_int, (_task, _text_buffer, _text_buffer, _text_buffer, _text_buffer)),
    ("AxiBoardSerialNumber", c_int, (_task, _int_p)),
    ("AxiGetBoardNames", c_int, (_int_p, c_int, _text_buffer)),
)


def declare(lib: ctypes.CDLL, prototypes: Sequence[Prototype] = PROTOTYPES) -> ctypes.CDLL:
    """Gives every function of `prototypes` its argument and result types."""
    for name, restype, argtypes in prototypes:
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = list(argtypes)
    return lib


# The driver calls the package makes itself, for what the library has no call for: how
# many channels a subsystem has and how wide its samples or port are.
_board = ctypes.c_uint64
DRIVER_PROTOTYPES: Tuple[Prototype, ...] = (
    ("vxDaOpenBoard", c_int, (c_char_p, POINTER(_board))),
    ("vxDaCloseBoard", c_int, (_board,)),
    ("vxDaGetDASS", c_int, (_board, c_int, c_int, POINTER(_board))),
    ("vxDaReleaseDASS", c_int, (_board,)),
    ("vxDaGetCapability", c_int, (_board, c_int, _int_p)),
    ("vxDaGetResolution", c_int, (_board, _int_p)),
)

_lock = threading.Lock()
_library: Optional[ctypes.CDLL] = None
_library_path: Optional[Path] = None
_driver: Optional[ctypes.CDLL] = None
# Libraries loaded while looking, by path: the one that is chosen is not loaded twice.
_tried: Dict[Path, ctypes.CDLL] = {}


def _is_axi(path: Path) -> Optional[str]:
    """None when `path` is the axi library (it loads and exports AxiCreateTask), else why not."""
    try:
        lib = _loader.load(path, DRIVER_NAMES)
    except OSError as error:
        return f"not the axi library: it does not load ({error})"
    if not hasattr(lib, "AxiCreateTask"):
        return "not the axi library: it has no AxiCreateTask"
    _tried[path.resolve()] = lib
    return None


def library() -> ctypes.CDLL:
    """The axi library, loaded and declared at first use."""
    global _library, _library_path
    if _library is None:
        with _lock:
            if _library is None:
                path = _loader.find_axi(LIBRARY_ENV, "axi", _is_axi)
                lib = _tried.get(path)
                if lib is None:
                    lib = _loader.load(path, DRIVER_NAMES)
                _tried.clear()
                _library_path = path
                _library = declare(lib)
    return _library


def library_path() -> Path:
    """The file the axi library was loaded from (loading it when needed)."""
    library()
    assert _library_path is not None
    return _library_path


_quick: Optional[ctypes.CDLL] = None


def quick_library() -> ctypes.CDLL:
    """The axi library again, through a handle whose calls keep the interpreter's lock:
    for short calls that never wait (reads with no_wait), which then cost no hand-over
    of that lock between threads. The library never calls back into Python."""
    global _quick
    if _quick is None:
        _quick = declare(ctypes.PyDLL(str(library_path())))
    return _quick


def driver() -> ctypes.CDLL:
    """The driver library the axi library uses: the copy beside it, else the one the
    system's loader linked it with (found by its name among the loaded libraries)."""
    global _driver
    if _driver is None:
        folder = library_path().parent
        beside = folder / DRIVER_NAMES[0]
        lib = ctypes.CDLL(str(beside) if beside.is_file() else DRIVER_NAMES[0])
        _driver = declare(lib, DRIVER_PROTOTYPES)
    return _driver
