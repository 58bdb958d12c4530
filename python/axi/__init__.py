"""axi from Python: data acquisition with numpy arrays.

    import axi
    with axi.AnalogInput("SIM0", channels="0:3") as ai:
        ai.set_timing(rate=1000.0, samples_per_channel=500, buffer_mode=axi.BufferMode.FINITE)
        volts = ai.read()          # numpy array, shape (4, 500)

The library is loaded at first use (see axi._loader for where it is looked for). The
simulated driver's control interface is in axi.sim.
"""

from .analog import AnalogInput, AnalogOutput, channel_text
from . import constants
from .constants import *  # noqa: F401,F403 (every named constant of the header)
from .counter import Counter, QuadratureDecoder
from .digital import DigitalInput, DigitalOutput
from .errors import AxiError, AxiTimeoutError, CoercionWarning, OverrunError, error_text
from ._loader import LibraryNotFoundError
from .recorder import Recorder
from .task import (
    DEFAULT_TIMEOUT,
    BoardInfo,
    ChannelListProperties,
    ClockProperties,
    ClockSettings,
    Task,
    TriggerProperties,
    TriggerSettings,
    board_info,
    board_names,
    boards,
    open_tasks,
    simultaneous_start,
)
from .teds import (
    TedsBasic,
    TedsBridgeSensor,
    TedsStrain,
    bridge_sensor_from_source as teds_bridge_sensor_from_source,
    strain_from_source as teds_strain_from_source,
)

from pathlib import Path

__version__ = "0.1.0"


def library_path() -> "Path":
    """The file the axi library is loaded from (loading it when needed)."""
    from . import _capi

    return _capi.library_path()


__all__ = constants.__all__ + [
    "AnalogInput",
    "AnalogOutput",
    "AxiError",
    "AxiTimeoutError",
    "BoardInfo",
    "ChannelListProperties",
    "ClockProperties",
    "ClockSettings",
    "CoercionWarning",
    "Counter",
    "DEFAULT_TIMEOUT",
    "DigitalInput",
    "DigitalOutput",
    "LibraryNotFoundError",
    "OverrunError",
    "QuadratureDecoder",
    "Recorder",
    "Task",
    "TedsBasic",
    "TedsBridgeSensor",
    "TedsStrain",
    "TriggerProperties",
    "TriggerSettings",
    "board_info",
    "board_names",
    "boards",
    "channel_text",
    "error_text",
    "library_path",
    "open_tasks",
    "simultaneous_start",
    "teds_bridge_sensor_from_source",
    "teds_strain_from_source",
]
