"""The library's public named constants as Python enums.

Names are those of include/axi/axi.h without the group's prefix (AXI_E_TIMEOUT is
Result.TIMEOUT, AXI_SS_ANALOG_INPUT is SubsystemType.ANALOG_INPUT). HEADER_GROUPS says
which header prefix belongs to which enum; a test compares the two so they cannot drift.
"""

from __future__ import annotations

import enum
from typing import Dict, Tuple, Type


class Result(enum.IntEnum):
    """Result codes: 0 success, 1..999 driver codes, 1000..1093 the library's own."""

    OK = 0
    TIMEOUT_NOT_SUPPORTED = 1000
    SUBSYSTEM_NOT_OPEN = 1001
    BOARD_NOT_OPEN = 1002
    NOT_IMPLEMENTED = 1003
    TIMEOUT = 1004
    OVERRUN = 1005
    UNDERRUN = 1006
    FIFO_OVERFLOW = 1007
    FIFO_UNDERFLOW = 1008
    TRIGGER_ERROR = 1009
    DEVICE_ERROR = 1010
    UNKNOWN_DRIVER_ERROR = 1011
    INVALID_NUMBER_OF_POINTS = 1012
    RESEND_BUFFER_INVALID = 1013
    INVALID_NUMBER_OF_CHANNELS = 1014
    INVALID_TRIGGER_TYPE = 1015
    NO_TIMED_IO = 1016
    NO_SINGLE_ENDED = 1018
    NO_DIFFERENTIAL = 1019
    DATA_QUEUE_OVERFLOW = 1020
    INVALID_TASK = 1021
    NO_MEMORY = 1022
    OBJECT_NOT_FOUND = 1023
    UNKNOWN = 1024
    BOARD_ALREADY_OPEN = 1025
    SCRATCH_BUFFER_INVALID = 1026
    INVALID_CONDITION = 1027
    BUFFER_DONE_EXCEPTION = 1028
    STRING_ERROR = 1029
    INVALID_GAIN = 1030
    EVENT_CREATE_FAILED = 1033
    TASK_CREATE_FAILED = 1034
    NO_SINGLE_VALUE = 1035
    NO_BUFFERING = 1036
    NO_CONTINUOUS_BUFFERING = 1037
    NO_CONTINUOUS_MODE = 1038
    INVALID_SAMPLE_RATE = 1039
    INVALID_TIMEOUT = 1040
    INVALID_RESULT_POINTER = 1041
    INVALID_READ_BUFFER = 1042
    INVALID_WRITE_BUFFER = 1043
    NO_THRESHOLD_DAC = 1044
    INVALID_TRIGGER_SETTING = 1045
    CHANNEL_NOT_IN_LIST = 1046
    CHANNEL_NO_TRIGGER_MODE = 1047
    SUBSYSTEM_ALREADY_OPEN = 1048
    READ_BUFFER_TOO_SMALL = 1049
    NO_GATE_RISING_EDGE = 1050
    NO_GATE_FALLING_EDGE = 1051
    NO_CLOCK_RISING_EDGE = 1052
    NO_CLOCK_FALLING_EDGE = 1053
    NOT_QUADRATURE_DECODER = 1054
    TASK_LIST_INVALID = 1055
    SIMULTANEOUS_START_INITIALISED = 1056
    SIMULTANEOUS_START_COUNT = 1057
    NO_SIMULTANEOUS_START = 1058
    LIST_ALREADY_EXISTS = 1059
    NO_INTERNAL_CLOCK = 1060
    INVALID_CHANNEL_NUMBER = 1061
    INVALID_RANGE = 1062
    INVALID_ENCODING = 1063
    INVALID_RESOLUTION = 1064
    REGISTRY_READ_FAILED = 1065
    SAMPLES_WIDER_THAN_16_BITS = 1066
    NO_STRAIN = 1067
    NO_INTERNAL_EXCITATION = 1068
    NO_EXTERNAL_EXCITATION = 1069
    EXCITATION_TOO_LOW = 1070
    EXCITATION_TOO_HIGH = 1071
    INVALID_BRIDGE_TYPE = 1072
    INVALID_SHUNT = 1073
    NO_SHUNT = 1074
    CHANNEL_NOT_STRAIN = 1075
    NO_TRIGGERED_SCAN = 1076
    TRIGGERED_SCAN_COUNT_TOO_LARGE = 1077
    NO_POST_TRIGGER_COUNT = 1078
    TRIGGERED_SCAN_CONFIG = 1079
    ABORTED = 1080
    NO_THERMOCOUPLE = 1081
    NO_FLOAT_DATA = 1082
    NO_INTERLEAVED_CJC = 1083
    NO_TEMPERATURE_STREAM = 1084
    NO_DATA_FILTER = 1085
    NO_RTD = 1086
    NO_THERMISTOR = 1087
    NO_RESISTANCE = 1088
    NO_CURRENT = 1089
    NO_BRIDGE = 1090
    NO_INTERNAL_CURRENT_SOURCE = 1091
    SYNC_GROUP_NOT_DEFINED = 1092
    LAST_ERROR = 1093


class SubsystemType(enum.IntEnum):
    ANALOG_INPUT = 0
    ANALOG_OUTPUT = 1
    DIGITAL_INPUT = 2
    DIGITAL_OUTPUT = 3
    QUADRATURE_DECODER = 4
    COUNTER_TIMER = 5


class InputConfiguration(enum.IntEnum):
    SINGLE_ENDED = 100
    DIFFERENTIAL = 101


class BufferMode(enum.IntEnum):
    """How a clocked run uses buffers (AxiSetTiming)."""

    FINITE = 0  # one buffer, filled or played once
    CONTINUOUS = 1  # buffers recycled until stopped
    RESEND = 2  # output only: the queued buffers play again and again


class ClockMode(enum.IntEnum):
    """Timing of a subsystem (AxiSetTiming)."""

    INTERNAL = 0  # clocked by the board's internal clock
    EXTERNAL = 1  # clocked by an external clock
    SINGLE_VALUE = 2  # one value at a time, on request


class SyncMode(enum.IntEnum):
    NONE = 0
    MASTER = 1
    SLAVE = 2


class TriggerType(enum.IntEnum):
    EXTERNAL = 0  # an external digital edge
    THRESHOLD = 1  # an analog input crossing a level
    SOFTWARE = 2  # the start itself


class TriggerPolarity(enum.IntEnum):
    POSITIVE = 0
    NEGATIVE = 1


class MeasureEdge(enum.IntEnum):
    """Edges of a counter's edge-to-edge measurement."""

    GATE_RISING = 750
    GATE_FALLING = 751
    CLOCK_RISING = 752
    CLOCK_FALLING = 753


class Capability(enum.IntEnum):
    """Capability numbers for Task.capability_values and the driver's queries."""

    CHANNEL_LIST_SIZE = 2
    TRIGGER_EXTERNAL_NEGATIVE = 9
    SINGLE_ENDED = 12
    DIFFERENTIAL = 13
    TRIGGER_SOFTWARE = 16
    TRIGGER_EXTERNAL_POSITIVE = 17
    TRIGGER_THRESHOLD_POSITIVE = 18
    TRIGGER_THRESHOLD_NEGATIVE = 19
    TRIGGERED_SCAN = 23
    CHANNEL_LIST_GAIN = 32
    CONTINUOUS = 35
    SINGLE_VALUE = 36
    NOTIFICATIONS = 40
    CHANNEL_LIST_FLAG = 49
    SIMULTANEOUS_START = 51
    MAX_FREQUENCY = 61
    MIN_FREQUENCY = 62
    MAX_EXTERNAL_DIVIDER = 65
    MIN_EXTERNAL_DIVIDER = 66
    BASE_CLOCK = 67
    RETRIGGER_INTERNAL = 86
    RETRIGGER_EXTERNAL = 87
    MAX_TRIGGERED_SCAN_COUNT = 88
    BUFFERING = 91
    RETRIGGER_SOURCE = 92
    MEASURE_EDGES = 96
    QUADRATURE_DECODER = 101
    THRESHOLD_CHANNELS = 105
    INTERNAL_CURRENT_SOURCE = 106
    THERMOCOUPLE = 111
    TEMPERATURE_STREAM = 112
    FLOAT_DATA = 116
    RTD = 122
    SYNC_MODE = 124
    DATA_FILTER = 125
    REFERENCE_TRIGGER_EXTERNAL_POSITIVE = 129
    REFERENCE_TRIGGER_EXTERNAL_NEGATIVE = 130
    REFERENCE_TRIGGER_THRESHOLD_POSITIVE = 131
    REFERENCE_TRIGGER_THRESHOLD_NEGATIVE = 132
    POST_TRIGGER_COUNT = 133
    STRAIN = 134
    INTERNAL_EXCITATION = 135
    EXTERNAL_EXCITATION = 136
    MIN_EXCITATION = 137
    MAX_EXCITATION = 138
    CHANNEL_MEASUREMENT_TYPE = 143
    THERMISTOR = 144
    CURRENT = 145
    BRIDGE = 146
    RESISTANCE = 147


# Size of the text buffers of the board queries.
TEXT_SIZE = 64

# Header prefix of each enum; header names that the prefix rule does not cover are
# listed in HEADER_NAMES.
HEADER_GROUPS: Dict[str, Type[enum.IntEnum]] = {
    "AXI_E_": Result,
    "AXI_SS_": SubsystemType,
    "AXI_INPUT_": InputConfiguration,
    "AXI_BUFFER_": BufferMode,
    "AXI_CLOCK_": ClockMode,
    "AXI_SYNC_": SyncMode,
    "AXI_TRIGGER_": TriggerType,
    "AXI_POLARITY_": TriggerPolarity,
    "AXI_EDGE_": MeasureEdge,
    "AXI_CAP_": Capability,
}
HEADER_NAMES: Dict[str, Tuple[object, str]] = {
    "AXI_OK": (Result, "OK"),
    "AXI_TEXT_SIZE": (None, "TEXT_SIZE"),
}
