"""What a subsystem offers, gathered once when its task is created, so that settings are
checked before the library sees them: channels, sample or port width, ranges, gains,
channel-list size and clock limits.

The channel count and the width come from the driver itself (the library has no call for
them); the driver's subsystem is asked before the library takes it. The rest comes
through the library once the task exists. What a board does not report is None, and
what is None is not checked.
"""

from __future__ import annotations

import ctypes
from ctypes import byref, c_double, c_int, c_ubyte
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

from . import _capi
from .constants import INDEX_COUNT_ONLY, SubsystemType

# Driver capabilities that tell what the driver API has no call for.
CAP_CHANNEL_COUNT = 150  # integer: number of channels
CAP_RANGES = 151  # value list: (min, max) volts at gain 1
CAP_GAINS = 152  # value list: (gain, 0)
CAP_CHANNEL_LIST_SIZE = 2

# The driver numbers quadrature decoders among its counter/timers, two elements on.
_QUADRATURE_ELEMENT_OFFSET = 2


@dataclass
class SubsystemFacts:
    """What one subsystem reports; None where it says nothing."""

    channels: Optional[int] = None
    resolution: Optional[int] = None
    ranges: List[Tuple[float, float]] = field(default_factory=list)
    gains: List[float] = field(default_factory=list)
    channel_list_size: Optional[int] = None
    clock_min: Optional[float] = None
    clock_max: Optional[float] = None


def _driver_type(subsystem_type: int, element: int) -> Tuple[int, int]:
    if subsystem_type == SubsystemType.QUADRATURE_DECODER:
        return int(SubsystemType.COUNTER_TIMER), element + _QUADRATURE_ELEMENT_OFFSET
    return subsystem_type, element


def from_driver(board: str, subsystem_type: int, element: int) -> SubsystemFacts:
    """Channel count and width from the driver, before the library opens the subsystem.
    A board or subsystem the driver does not open now (held elsewhere, unknown) says
    nothing; creating the task then reports the real failure."""
    facts = SubsystemFacts()
    driver = _capi.driver()
    handle = ctypes.c_uint64(0)
    if driver.vxDaOpenBoard(board.encode(), byref(handle)) != 0:
        return facts
    try:
        ss = ctypes.c_uint64(0)
        kind, driver_element = _driver_type(subsystem_type, element)
        if driver.vxDaGetDASS(handle.value, kind, driver_element, byref(ss)) != 0:
            return facts
        try:
            value = c_int(0)
            if driver.vxDaGetCapability(ss.value, CAP_CHANNEL_COUNT, byref(value)) == 0:
                facts.channels = value.value if value.value > 0 else None
            if driver.vxDaGetResolution(ss.value, byref(value)) == 0 and value.value > 0:
                facts.resolution = value.value
        finally:
            driver.vxDaReleaseDASS(ss.value)
    finally:
        driver.vxDaCloseBoard(handle.value)
    return facts


def _values(
    lib: ctypes.CDLL, handle: "ctypes._Pointer[c_int]", capability: int
) -> List[Tuple[float, float]]:
    count = c_int(0)
    first = c_double(0.0)
    second = c_double(0.0)
    args = (byref(count), INDEX_COUNT_ONLY, byref(first), byref(second))
    if lib.AxiSubsystemProperties(handle, capability, *args) != 0:
        return []
    values = []
    for index in range(1, count.value + 1):
        if lib.AxiSubsystemProperties(
            handle, capability, byref(count), index, byref(first), byref(second)
        ) != 0:
            break
        values.append((first.value, second.value))
    return values


def add_library_facts(
    facts: SubsystemFacts, lib: ctypes.CDLL, handle: "ctypes._Pointer[c_int]"
) -> None:
    """Ranges, gains, the channel-list size and the clock limits of an analog task."""
    facts.ranges = _values(lib, handle, CAP_RANGES)
    facts.gains = [gain for gain, _ in _values(lib, handle, CAP_GAINS)]
    size = c_int(0)
    selected = c_int(0)
    if lib.AxiChannelListProperties(handle, byref(size), byref(selected)) == 0 and size.value > 0:
        facts.channel_list_size = size.value
    values = [c_double(0.0) for _ in range(5)]
    flags = [c_ubyte(0) for _ in range(3)]
    code = lib.AxiClockProperties(
        handle, *(byref(v) for v in values), *(byref(f) for f in flags)
    )
    if code == 0 and values[0].value > 0.0:
        facts.clock_max = values[0].value
        facts.clock_min = values[1].value
