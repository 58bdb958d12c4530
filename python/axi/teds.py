"""TEDS records as plain data: through an analog-input task's channel, or from a source."""

from __future__ import annotations

from ctypes import byref, c_int, pointer
from dataclasses import dataclass
from typing import Any, Tuple

from . import _capi
from .errors import check


@dataclass(frozen=True)
class TedsBasic:
    manufacturer_id: int
    model_number: int
    version_number: int
    serial_number: int
    version_letter: str


@dataclass(frozen=True)
class TedsStrain:
    """Strain-gauge data in the order the library fills it."""

    d0: float
    i: Tuple[int, ...]
    f: Tuple[float, ...]
    text: str


@dataclass(frozen=True)
class TedsBridgeSensor:
    """Bridge-sensor data in the order the library fills it."""

    d0: float
    i: Tuple[int, ...]
    f: Tuple[float, ...]
    text: str


def _basic(record: _capi.TedsBasicInfo) -> TedsBasic:
    return TedsBasic(
        record.manufacturerId,
        record.modelNumber,
        record.versionNumber,
        record.serialNumber,
        record.versionLetter.decode("latin-1"),
    )


def _text(raw: bytes) -> str:
    return raw.split(b"\0", 1)[0].decode("latin-1")


def read_strain(
    handle_pointer: Any, source: int, channel: int, use_task: bool
) -> Tuple[TedsBasic, TedsStrain]:
    """A strain TEDS through a task's channel, or from a source without a task."""
    basic = _capi.TedsBasicInfo()
    strain = _capi.TedsStrainInfo()
    code = _capi.library().AxiGetTedsStrainInfo(
        handle_pointer, byref(basic), byref(strain), int(source), int(channel), bool(use_task)
    )
    check(code, "AxiGetTedsStrainInfo")
    ints = (strain.i0, strain.i1, strain.i2, strain.i3, strain.i4)
    return _basic(basic), TedsStrain(strain.d0, ints, tuple(strain.f), _text(strain.text))


def read_bridge_sensor(
    handle_pointer: Any, source: int, channel: int, use_task: bool
) -> Tuple[TedsBasic, TedsBridgeSensor]:
    """A bridge-sensor TEDS through a task's channel, or from a source without a task."""
    basic = _capi.TedsBasicInfo()
    bridge = _capi.TedsBridgeSensorInfo()
    code = _capi.library().AxiGetTedsBridgeSensorInfo(
        handle_pointer, byref(basic), byref(bridge), int(source), int(channel), bool(use_task)
    )
    check(code, "AxiGetTedsBridgeSensorInfo")
    record = TedsBridgeSensor(bridge.d0, tuple(bridge.i), tuple(bridge.f), _text(bridge.text))
    return _basic(basic), record


def strain_from_source(source: int) -> Tuple[TedsBasic, TedsStrain]:
    """A strain TEDS read by the driver from `source`, without a task."""
    return read_strain(pointer(c_int(0)), source, 0, False)


def bridge_sensor_from_source(source: int) -> Tuple[TedsBasic, TedsBridgeSensor]:
    """A bridge-sensor TEDS read by the driver from `source`, without a task."""
    return read_bridge_sensor(pointer(c_int(0)), source, 0, False)
