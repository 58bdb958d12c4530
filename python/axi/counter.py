"""Counter/timers and quadrature decoders."""

from __future__ import annotations

from ctypes import byref, c_double

from . import _checks
from .constants import GateSelector, PulseType, QuadratureSetting, SubsystemType
from .task import DEFAULT_TIMEOUT, Task


class Counter(Task):
    """A counter/timer. Choose a mode, then read(): a count, or a measurement's result."""

    subsystem_type = SubsystemType.COUNTER_TIMER

    def read(self, timeout: float = DEFAULT_TIMEOUT) -> float:
        """The count (configuring and starting the counter when needed), or in a
        measurement mode its result once the readings have settled."""
        value = c_double(0.0)
        self._call("AxiReadDblDataPt", byref(value), self._handle_pointer, _checks.timeout(timeout))
        return value.value

    def count_mode(self, gate: int = GateSelector.NONE) -> None:
        """Counts events and starts; `gate` a GateSelector level, or NONE."""
        gate = _checks.number("gate", gate)
        self._call("AxiSubsystemSetCtrCountMode", self._handle_pointer, gate)

    def up_down_mode(self) -> None:
        """Counts up and down and starts; read() then gives a signed count."""
        self._call("AxiSubsystemSetCtrUpDownMode", self._handle_pointer)

    def rate_mode(
        self, frequency: float, pulse_width: float = 50.0, gate: int = GateSelector.NONE
    ) -> float:
        """Generates pulses at `frequency` Hz with a pulse width in percent; returns the
        frequency the board gives."""
        result = c_double(0.0)
        self._call(
            "AxiSubsystemSetCtrRateMode",
            byref(result),
            self._handle_pointer,
            _checks.finite("frequency", frequency, "the frequency in Hz"),
            _checks.finite("pulse_width", pulse_width, "the pulse width"),
            _checks.number("gate", gate),
        )
        return result.value

    def one_shot_mode(
        self,
        pulse_width: float,
        gate: int = GateSelector.NONE,
        pulse_type: int = PulseType.DEFAULT,
    ) -> float:
        """One pulse of `pulse_width` milliseconds on a gate edge (GateSelector HIGH_EDGE or
        LOW_EDGE) or without gate; returns the width the board gives."""
        return self._one_shot("AxiSubsystemSetCtrOneShotMode", pulse_width, gate, pulse_type)

    def one_shot_repeat_mode(
        self,
        pulse_width: float,
        gate: int = GateSelector.NONE,
        pulse_type: int = PulseType.DEFAULT,
    ) -> float:
        """A pulse of `pulse_width` milliseconds on every gate edge; returns the width the
        board gives."""
        return self._one_shot("AxiSubsystemSetCtrOneShotRepeatMode", pulse_width, gate, pulse_type)

    def _one_shot(self, function: str, pulse_width: float, gate: int, pulse_type: int) -> float:
        result = c_double(0.0)
        self._call(
            function,
            byref(result),
            self._handle_pointer,
            _checks.finite("pulse_width", pulse_width, "the pulse width"),
            _checks.number("gate", gate),
            _checks.unsigned("pulse_type", pulse_type),
        )
        return result.value

    def measure_mode(self, start_edge: int, end_edge: int) -> None:
        """Measures from one edge to another (MeasureEdge); read() gives milliseconds."""
        self._call(
            "AxiSubsystemSetCtrMeasureMode",
            self._handle_pointer,
            _checks.unsigned("start_edge", start_edge),
            _checks.unsigned("end_edge", end_edge),
        )

    def continuous_measure_mode(self, start_edge: int, end_edge: int) -> None:
        """Measures from one edge to another again and again; read() gives the latest."""
        self._call(
            "AxiSubsystemSetCtrContMeasureMode",
            self._handle_pointer,
            _checks.unsigned("start_edge", start_edge),
            _checks.unsigned("end_edge", end_edge),
        )

    def frequency_mode(self, gate_edges: bool = True) -> None:
        """Measures a frequency between gate (or clock) rising edges; read() gives kHz."""
        self._call("AxiSubsystemSetCtrFreqMode", self._handle_pointer, int(bool(gate_edges)))

    def period_mode(self, gate_edges: bool = True) -> None:
        """Measures a period between gate (or clock) rising edges; read() gives milliseconds."""
        self._call("AxiSubsystemSetCtrPeriodMode", self._handle_pointer, int(bool(gate_edges)))


class QuadratureDecoder(Task):
    """A quadrature decoder (a counter/timer element the driver marks as one)."""

    subsystem_type = SubsystemType.QUADRATURE_DECODER

    def configure(
        self,
        prescale: int = QuadratureSetting.PRESCALE_NONE,
        scale_mode: int = QuadratureSetting.SCALE_MODE_DEFAULT,
        index: bool = False,
    ) -> None:
        """Sets the decoder up and starts it: the prescale, the driver's scale mode, and
        whether the index input resets the position."""
        self._call(
            "AxiSubsystemSetQuadEncoder",
            self._handle_pointer,
            _checks.unsigned("prescale", prescale),
            _checks.unsigned("scale_mode", scale_mode),
            bool(index),
        )

    def read(self, timeout: float = DEFAULT_TIMEOUT) -> float:
        """The signed position count."""
        value = c_double(0.0)
        self._call("AxiReadDblDataPt", byref(value), self._handle_pointer, _checks.timeout(timeout))
        return value.value

