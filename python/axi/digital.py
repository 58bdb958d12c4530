"""Digital ports: one whole port value at a time, one bit per line."""

from __future__ import annotations

from ctypes import byref, c_double, c_uint

from .constants import SubsystemType
from .task import DEFAULT_TIMEOUT, Task

_PORT_MASK = 0xFFFFFFFF


class DigitalInput(Task):
    subsystem_type = SubsystemType.DIGITAL_INPUT

    def read(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        """The port's lines as a bit pattern (line 0 is bit 0), 0 .. 2**32 - 1."""
        value = c_double(0.0)
        self._call("AxiReadDblDataPt", byref(value), self._handle_pointer, float(timeout))
        # The library gives the 32-bit pattern as a signed number.
        return int(value.value) & _PORT_MASK

    def line(self, line: int, timeout: float = DEFAULT_TIMEOUT) -> bool:
        return bool(self.read(timeout) >> int(line) & 1)


class DigitalOutput(Task):
    subsystem_type = SubsystemType.DIGITAL_OUTPUT

    def write(self, value: int, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Sets the port's lines to a bit pattern, 0 .. 2**32 - 1."""
        value = int(value)
        if not 0 <= value <= _PORT_MASK:
            raise ValueError(f"port value {value} is outside 0 .. {_PORT_MASK}")
        pattern = c_uint(value)
        self._call("AxiWriteU32DataPt", self._handle_pointer, float(timeout), byref(pattern))
