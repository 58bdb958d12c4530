"""Digital ports: one whole port value at a time, one bit per line."""

from __future__ import annotations

from ctypes import byref, c_double, c_uint

from . import _checks
from .constants import SubsystemType
from .task import DEFAULT_TIMEOUT, Task

_PORT_MASK = 0xFFFFFFFF


class DigitalInput(Task):
    """A digital input port: read() gives its lines as a bit pattern."""

    subsystem_type = SubsystemType.DIGITAL_INPUT

    def read(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        """The port's lines as a bit pattern (line 0 is bit 0), 0 .. 2**32 - 1."""
        value = c_double(0.0)
        self._call(
            "AxiReadDblDataPt", byref(value), self._handle_pointer, _checks.timeout(timeout)
        )
        # The library gives the 32-bit pattern as a signed number.
        return int(value.value) & _PORT_MASK

    def line(self, line: int, timeout: float = DEFAULT_TIMEOUT) -> bool:
        """Whether one line of the port is set."""
        width = self._facts.resolution or 32
        number = _checks.count("line", line, 0, width - 1)
        return bool(self.read(timeout) >> number & 1)


class DigitalOutput(Task):
    """A digital output port: write() sets its lines to a bit pattern."""

    subsystem_type = SubsystemType.DIGITAL_OUTPUT

    def write(self, value: int, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Sets the port's lines to a bit pattern (line 0 is bit 0), 0 .. 2**lines - 1."""
        width = self._facts.resolution or 32
        top = (1 << width) - 1
        try:
            pattern_value = _checks.count("value", value, 0, top)
        except ValueError:
            raise ValueError(
                f"value={value!r} is outside the port's {width} lines: give 0..{top}"
            ) from None
        pattern = c_uint(pattern_value)
        self._call(
            "AxiWriteU32DataPt", self._handle_pointer, _checks.timeout(timeout), byref(pattern)
        )
