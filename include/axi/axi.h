/** @file
 * axi: data-acquisition host library, public C interface.
 *
 * Conventions
 * - Every function returns a result code (int): 0 success, 1..999 a code of the board
 *   driver passed through unchanged, 1000..1093 this library's own codes (AxiResult).
 *   AxiGetErrorString turns any code into a text; it is the one function that returns
 *   a text instead (null when its length pointer is null).
 * - A task is one opened subsystem of one board. Functions that act on a task take a
 *   pointer to the host's task-handle variable (`taskHandle`); it is read, never written,
 *   except by AxiCreateTask. A null or unknown handle gives AXI_E_INVALID_TASK (1021).
 *   Creating a task for a board, type and element that already has one closes the
 *   earlier task first.
 * - Arguments are checked before the task is looked up, in the order of the parameter
 *   list's documentation; the first failing check decides the code.
 * - The host owns every buffer and array it passes; the library never keeps a pointer
 *   after the call returns. Texts returned by AxiGetErrorString stay valid at least
 *   until the calling thread's next call of it. Text buffers are AXI_TEXT_SIZE (64)
 *   characters.
 * - Pointers for returned values must not be null; a null one is refused with
 *   AXI_E_INVALID_RESULT_POINTER (1041) and nothing is written, a null read array with
 *   AXI_E_INVALID_READ_BUFFER (1042), a null write array with AXI_E_INVALID_WRITE_BUFFER
 *   (1043). Value pointers of AxiTriggerSettings and AxiClockSettings whose set flag is
 *   false are written back too and so must not be null either; nor may the task-handle
 *   pointer of AxiCreateTask (1041).
 * - Time-outs are seconds (doubles), used in whole seconds; a negative one, or one that
 *   is not a number, is refused with AXI_E_INVALID_TIMEOUT (1040). A sample rate must be
 *   above 0 (AXI_E_INVALID_SAMPLE_RATE, 1039).
 * - Two-dimensional arrays are channel-major: all samples of the first listed channel,
 *   then those of the second, and so on.
 * - Flags are bytes: 0 false, anything else true.
 * - Threads: any function may be called from any thread; different tasks may be used
 *   from different threads at once. One task should be used by one thread at a time;
 *   closing a task while another thread is inside a call for it is safe (the close waits
 *   until that call has returned).
 * - TEDS records have fixed layouts (byte offsets in the comments), checked when the
 *   library is built.
 */
#ifndef AXI_AXI_H
#define AXI_AXI_H

#include <stdint.h>

#ifdef _WIN32
#ifdef AXI_BUILDING
#define AXI_API __declspec(dllexport)
#else
#define AXI_API __declspec(dllimport)
#endif
#else
#define AXI_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Result codes: 0 success, 1..999 driver codes passed through unchanged,
 * 1000..1093 this library's own (texts from AxiGetErrorString).
 * @ingroup codes */
enum AxiResult {
  AXI_OK = 0,
  AXI_E_TIMEOUT_NOT_SUPPORTED = 1000,
  AXI_E_SUBSYSTEM_NOT_OPEN = 1001,
  AXI_E_BOARD_NOT_OPEN = 1002,
  AXI_E_NOT_IMPLEMENTED = 1003,
  AXI_E_TIMEOUT = 1004,
  AXI_E_OVERRUN = 1005,
  AXI_E_UNDERRUN = 1006,
  AXI_E_FIFO_OVERFLOW = 1007,
  AXI_E_FIFO_UNDERFLOW = 1008,
  AXI_E_TRIGGER_ERROR = 1009,
  AXI_E_DEVICE_ERROR = 1010,
  AXI_E_UNKNOWN_DRIVER_ERROR = 1011,
  AXI_E_INVALID_NUMBER_OF_POINTS = 1012,
  AXI_E_RESEND_BUFFER_INVALID = 1013,
  AXI_E_INVALID_NUMBER_OF_CHANNELS = 1014,
  AXI_E_INVALID_TRIGGER_TYPE = 1015,
  AXI_E_NO_TIMED_IO = 1016,
  AXI_E_NO_SINGLE_ENDED = 1018,
  AXI_E_NO_DIFFERENTIAL = 1019,
  AXI_E_DATA_QUEUE_OVERFLOW = 1020,
  AXI_E_INVALID_TASK = 1021,
  AXI_E_NO_MEMORY = 1022,
  AXI_E_OBJECT_NOT_FOUND = 1023,
  AXI_E_UNKNOWN = 1024,
  AXI_E_BOARD_ALREADY_OPEN = 1025,
  AXI_E_SCRATCH_BUFFER_INVALID = 1026,
  AXI_E_INVALID_CONDITION = 1027,
  AXI_E_BUFFER_DONE_EXCEPTION = 1028,
  AXI_E_STRING_ERROR = 1029,
  AXI_E_INVALID_GAIN = 1030,
  AXI_E_EVENT_CREATE_FAILED = 1033,
  AXI_E_TASK_CREATE_FAILED = 1034,
  AXI_E_NO_SINGLE_VALUE = 1035,
  AXI_E_NO_BUFFERING = 1036,
  AXI_E_NO_CONTINUOUS_BUFFERING = 1037,
  AXI_E_NO_CONTINUOUS_MODE = 1038,
  AXI_E_INVALID_SAMPLE_RATE = 1039,
  AXI_E_INVALID_TIMEOUT = 1040,
  AXI_E_INVALID_RESULT_POINTER = 1041,
  AXI_E_INVALID_READ_BUFFER = 1042,
  AXI_E_INVALID_WRITE_BUFFER = 1043,
  AXI_E_NO_THRESHOLD_DAC = 1044,
  AXI_E_INVALID_TRIGGER_SETTING = 1045,
  AXI_E_CHANNEL_NOT_IN_LIST = 1046,
  AXI_E_CHANNEL_NO_TRIGGER_MODE = 1047,
  AXI_E_SUBSYSTEM_ALREADY_OPEN = 1048,
  AXI_E_READ_BUFFER_TOO_SMALL = 1049,
  AXI_E_NO_GATE_RISING_EDGE = 1050,
  AXI_E_NO_GATE_FALLING_EDGE = 1051,
  AXI_E_NO_CLOCK_RISING_EDGE = 1052,
  AXI_E_NO_CLOCK_FALLING_EDGE = 1053,
  AXI_E_NOT_QUADRATURE_DECODER = 1054,
  AXI_E_TASK_LIST_INVALID = 1055,
  AXI_E_SIMULTANEOUS_START_INITIALISED = 1056,
  AXI_E_SIMULTANEOUS_START_COUNT = 1057,
  AXI_E_NO_SIMULTANEOUS_START = 1058,
  AXI_E_LIST_ALREADY_EXISTS = 1059,
  AXI_E_NO_INTERNAL_CLOCK = 1060,
  AXI_E_INVALID_CHANNEL_NUMBER = 1061,
  AXI_E_INVALID_RANGE = 1062,
  AXI_E_INVALID_ENCODING = 1063,
  AXI_E_INVALID_RESOLUTION = 1064,
  AXI_E_REGISTRY_READ_FAILED = 1065,
  AXI_E_SAMPLES_WIDER_THAN_16_BITS = 1066,
  AXI_E_NO_STRAIN = 1067,
  AXI_E_NO_INTERNAL_EXCITATION = 1068,
  AXI_E_NO_EXTERNAL_EXCITATION = 1069,
  AXI_E_EXCITATION_TOO_LOW = 1070,
  AXI_E_EXCITATION_TOO_HIGH = 1071,
  AXI_E_INVALID_BRIDGE_TYPE = 1072,
  AXI_E_INVALID_SHUNT = 1073,
  AXI_E_NO_SHUNT = 1074,
  AXI_E_CHANNEL_NOT_STRAIN = 1075,
  AXI_E_NO_TRIGGERED_SCAN = 1076,
  AXI_E_TRIGGERED_SCAN_COUNT_TOO_LARGE = 1077,
  AXI_E_NO_POST_TRIGGER_COUNT = 1078,
  AXI_E_TRIGGERED_SCAN_CONFIG = 1079,
  AXI_E_ABORTED = 1080,
  AXI_E_NO_THERMOCOUPLE = 1081,
  AXI_E_NO_FLOAT_DATA = 1082,
  AXI_E_NO_INTERLEAVED_CJC = 1083,
  AXI_E_NO_TEMPERATURE_STREAM = 1084,
  AXI_E_NO_DATA_FILTER = 1085,
  AXI_E_NO_RTD = 1086,
  AXI_E_NO_THERMISTOR = 1087,
  AXI_E_NO_RESISTANCE = 1088,
  AXI_E_NO_CURRENT = 1089,
  AXI_E_NO_BRIDGE = 1090,
  AXI_E_NO_INTERNAL_CURRENT_SOURCE = 1091,
  AXI_E_SYNC_GROUP_NOT_DEFINED = 1092,
  AXI_E_LAST_ERROR = 1093
};

/** Subsystem types for AxiCreateTask.
 * @ingroup tasks */
enum AxiSubsystemType {
  AXI_SS_ANALOG_INPUT = 0,
  AXI_SS_ANALOG_OUTPUT = 1,
  AXI_SS_DIGITAL_INPUT = 2,
  AXI_SS_DIGITAL_OUTPUT = 3,
  AXI_SS_QUADRATURE_DECODER = 4,
  AXI_SS_COUNTER_TIMER = 5
};

/** Input configuration for analog input (AxiCreateTask). Other subsystem types ignore it.
 * @ingroup tasks */
enum AxiInputConfiguration { AXI_INPUT_SINGLE_ENDED = 100, AXI_INPUT_DIFFERENTIAL = 101 };

/* ---- Timing (AxiSetTiming) ---- */
/** @addtogroup timing
 * @{ */

/** Buffer modes. Finite: one buffer of samplesPerChannel scans, taken by the read that
 * starts the run. Continuous: bufferCount buffers circulating until the task is stopped.
 * Resend: the written output buffers are played again and again (analog output only;
 * analog input refuses it with AXI_E_RESEND_BUFFER_INVALID). */
enum AxiBufferMode {
  AXI_BUFFER_MODE_FINITE = 0,
  AXI_BUFFER_MODE_CONTINUOUS = 1,
  AXI_BUFFER_MODE_RESEND = 2
};

/** Clock modes. The two clocked modes load the channel list and run on the internal clock
 * (at the rate given) or an external one; single value reads and writes one value per
 * channel on request, without buffers. Single value is the mode of a new task. */
enum AxiClockMode {
  AXI_CLOCK_MODE_INTERNAL = 0,
  AXI_CLOCK_MODE_EXTERNAL = 1,
  AXI_CLOCK_MODE_SINGLE_VALUE = 2
};

/** Sync modes: an analog-input master's start and stop decide when its slaves' reads see a
 * running acquisition.
 * @ingroup sync */
enum AxiSyncMode { AXI_SYNC_MODE_NONE = 0, AXI_SYNC_MODE_MASTER = 1, AXI_SYNC_MODE_SLAVE = 2 };

/** @} */

/* ---- Triggering ---- */
/** @addtogroup triggers
 * @{ */

/** Trigger types for AxiSetTrigger and AxiSetReferenceTrigger. External: an edge on the
 * external trigger input. Threshold: an analog input crossing a level (volts). Software:
 * the run begins at once when started (polarity is not examined). */
enum AxiTriggerType {
  AXI_TRIGGER_EXTERNAL = 0,
  AXI_TRIGGER_THRESHOLD = 1,
  AXI_TRIGGER_SOFTWARE = 2
};

/** Trigger polarities: positive fires on a rising edge or upward crossing, negative on a
 * falling edge or downward crossing. */
enum AxiTriggerPolarity { AXI_POLARITY_POSITIVE = 0, AXI_POLARITY_NEGATIVE = 1 };

/** Driver trigger codes: the trigger code AxiTriggerSettings sets and reads, and the
 * retrigger source of AxiSetTriggeredScan (software: retrigger at the retrigger frequency;
 * external positive: on each rising edge of the external trigger input). */
enum AxiTriggerSource {
  AXI_TRIGGER_SOURCE_SOFTWARE = 300,
  AXI_TRIGGER_SOURCE_EXTERNAL_POSITIVE = 301,
  AXI_TRIGGER_SOURCE_EXTERNAL_NEGATIVE = 306,
  AXI_TRIGGER_SOURCE_THRESHOLD_POSITIVE = 1200,
  AXI_TRIGGER_SOURCE_THRESHOLD_NEGATIVE = 1201
};

/** @} */

/* ---- Counter/timer and quadrature decoder ---- */
/** @addtogroup counters
 * @{ */

/** Gate selectors. Count and rate modes: the counter runs while the gate input is low or
 * high. One-shot modes: the pulse starts on a rising (high) or falling (low) gate edge.
 * AXI_GATE_NONE: the counter runs without a gate (the repeated one-shot mode then leaves
 * the gate setting as it was). Other values leave the gate setting as it was. */
enum AxiGateSelector {
  AXI_GATE_LOW_LEVEL = 0,
  AXI_GATE_HIGH_LEVEL = 1,
  AXI_GATE_HIGH_EDGE = 0,
  AXI_GATE_LOW_EDGE = 1,
  AXI_GATE_NONE = 2
};

/** The gate flag of AxiSubsystemSetCtrFreqMode and AxiSubsystemSetCtrPeriodMode: measure
 * between rising edges of the clock input or of the gate input. */
enum AxiMeasureInput { AXI_MEASURE_CLOCK_EDGES = 0, AXI_MEASURE_GATE_EDGES = 1 };

/** Measurement edges for AxiSubsystemSetCtrMeasureMode and AxiSubsystemSetCtrContMeasureMode.
 * Each needs its bit in AXI_CAP_MEASURE_EDGES (AXI_EDGE_MASK_...). */
enum AxiMeasureEdge {
  AXI_EDGE_GATE_RISING = 750,
  AXI_EDGE_GATE_FALLING = 751,
  AXI_EDGE_CLOCK_RISING = 752,
  AXI_EDGE_CLOCK_FALLING = 753
};
/** The bits of AXI_CAP_MEASURE_EDGES: one per measurement edge the counter offers. */
enum AxiMeasureEdgeMask {
  AXI_EDGE_MASK_GATE_RISING = 1,
  AXI_EDGE_MASK_GATE_FALLING = 2,
  AXI_EDGE_MASK_CLOCK_RISING = 4,
  AXI_EDGE_MASK_CLOCK_FALLING = 8
};

/** Pulse type of the one-shot modes: the driver's code, passed unchanged; 0 is the type a
 * new counter has. */
enum AxiPulseType { AXI_PULSE_TYPE_DEFAULT = 0 };

/** Quadrature decoder settings for AxiSubsystemSetQuadEncoder, passed to the driver
 * unchanged: the prescale (1: no prescaling), the driver's scale mode (0: the mode a new
 * decoder has) and the index flag (whether the index input resets the position). */
enum AxiQuadratureSetting {
  AXI_QUAD_PRESCALE_NONE = 1,
  AXI_QUAD_SCALE_MODE_DEFAULT = 0,
  AXI_QUAD_INDEX_OFF = 0,
  AXI_QUAD_INDEX_ON = 1
};

/** @} */

/* ---- Sensor channel settings (analog input) ---- */
/** @addtogroup sensors
 * @{ */

/** Strain-gauge bridge configurations (AxiStrainChannelSettings refuses others with
 * AXI_E_INVALID_BRIDGE_TYPE). */
enum AxiBridgeConfiguration {
  AXI_BRIDGE_QUARTER_I = 0,
  AXI_BRIDGE_QUARTER_II = 1,
  AXI_BRIDGE_HALF_I = 2,
  AXI_BRIDGE_HALF_II = 3,
  AXI_BRIDGE_FULL_I = 4,
  AXI_BRIDGE_FULL_II = 5,
  AXI_BRIDGE_FULL_III = 6
};

/** Excitation sources of strain and bridge-sensor channels. */
enum AxiExcitationSource { AXI_EXCITATION_INTERNAL = 0, AXI_EXCITATION_EXTERNAL = 1 };

/** Thermocouple type every new channel of a thermocouple device gets; other types are the
 * driver's codes, passed unchanged. */
enum AxiThermocoupleType { AXI_THERMOCOUPLE_TYPE_DEFAULT = 1500 };

/** RTD types whose parameters AxiRtdChannelSettings sends: a custom RTD described by its
 * custom parameter (d4), and one described by coefficients A, B, C (d1..d3) and the custom
 * parameter (d4). Other types are the driver's codes, passed unchanged, without d1..d4. */
enum AxiRtdType { AXI_RTD_TYPE_CUSTOM_PARAMETER = 1609, AXI_RTD_TYPE_CUSTOM_COEFFICIENTS = 1614 };

/** Data filter: no filtering, accepted by every device; other filter types are the driver's
 * codes and need AXI_CAP_DATA_FILTERS. */
enum AxiFilterType { AXI_FILTER_NONE = 1700 };

/** The current source that resistance channels use. */
enum AxiCurrentSource { AXI_CURRENT_SOURCE_INTERNAL = 0 };

/** @} */

/* ---- Flags and indexes ---- */

/** AxiSubsystemStop: an orderly stop ends after the current buffer, an abort at once.
 * @ingroup sync */
enum AxiStopKind { AXI_STOP_ABORT = 0, AXI_STOP_ORDERLY = 1 };

/** The noWait flag of the 1D and 2D reads: wait up to the time-out for the values wanted,
 * or take only what has already arrived.
 * @ingroup analog_input */
enum AxiReadWait { AXI_READ_WAIT = 0, AXI_READ_NO_WAIT = 1 };

/** The start flag of the 2D writes: only queue the buffer, or also start the output when it
 * is idle.
 * @ingroup output */
enum AxiWriteStart { AXI_WRITE_QUEUE = 0, AXI_WRITE_START = 1 };

/** Index of AxiSubsystemProperties and AxiGetBoardNames: 0 asks for the count only,
 * 1..count for one item.
 * @ingroup tasks */
enum { AXI_INDEX_COUNT_ONLY = 0 };

/* ---- Capabilities ---- */
/** @addtogroup tasks
 * @{ */

/** Capabilities: numbers the driver answers for a subsystem. AxiSubsystemProperties
 * enumerates the values of any of them (for example the threshold-trigger channels);
 * AxiTriggerProperties and AxiClockProperties report the ones named there. */
enum AxiCapability {
  AXI_CAP_CHANNEL_LIST_SIZE = 2,           /**< largest channel-list size */
  AXI_CAP_TRIGGER_EXTERNAL_NEGATIVE = 9,   /**< start trigger: external, negative */
  AXI_CAP_SINGLE_ENDED = 12,               /**< single-ended inputs */
  AXI_CAP_DIFFERENTIAL = 13,               /**< differential inputs */
  AXI_CAP_TRIGGER_SOFTWARE = 16,           /**< start trigger: software */
  AXI_CAP_TRIGGER_EXTERNAL_POSITIVE = 17,  /**< start trigger: external, positive */
  AXI_CAP_TRIGGER_THRESHOLD_POSITIVE = 18, /**< start trigger: threshold, positive */
  AXI_CAP_TRIGGER_THRESHOLD_NEGATIVE = 19, /**< start trigger: threshold, negative */
  AXI_CAP_TRIGGER_FLAG_21 = 21,            /**< a trigger flag, reported as the driver answers */
  AXI_CAP_TRIGGERED_SCAN = 23,             /**< triggered scan */
  AXI_CAP_CLOCK_FLAG_24 = 24,              /**< clock flags, reported as the driver answers */
  AXI_CAP_CLOCK_FLAG_25 = 25,
  AXI_CAP_CHANNEL_LIST_GAINS = 32,       /**< a gain per channel-list entry */
  AXI_CAP_CONTINUOUS = 35,               /**< clocked (continuous) operation */
  AXI_CAP_SINGLE_VALUE = 36,             /**< single-value operation */
  AXI_CAP_NOTIFICATIONS = 40,            /**< buffer and run notifications */
  AXI_CAP_CHANNEL_LIST_FLAGS = 49,       /**< a flag per channel-list entry */
  AXI_CAP_SIMULTANEOUS_START = 51,       /**< simultaneous start */
  AXI_CAP_CLOCK_FREQUENCY_MAX = 61,      /**< highest clock frequency, Hz (a double) */
  AXI_CAP_CLOCK_FREQUENCY_MIN = 62,      /**< lowest clock frequency, Hz (a double) */
  AXI_CAP_CLOCK_DIVIDER_MAX = 65,        /**< largest external clock divider (a double) */
  AXI_CAP_CLOCK_DIVIDER_MIN = 66,        /**< smallest external clock divider (a double) */
  AXI_CAP_CLOCK_BASE = 67,               /**< base clock frequency, Hz (a double) */
  AXI_CAP_RETRIGGER_INTERNAL = 86,       /**< triggered scan retriggered at a frequency */
  AXI_CAP_RETRIGGER_EXTERNAL = 87,       /**< triggered scan retriggered externally */
  AXI_CAP_TRIGGERED_SCAN_COUNT_MAX = 88, /**< largest triggered-scan count */
  AXI_CAP_BUFFERING = 91,                /**< driver buffers */
  AXI_CAP_RETRIGGER_SOURCE = 92,         /**< any retrigger source */
  AXI_CAP_MEASURE_EDGES = 96,            /**< measurement edges, a mask of AXI_EDGE_MASK_... */
  AXI_CAP_CLOCK_FLAG_99 = 99,            /**< a clock flag, reported as the driver answers */
  AXI_CAP_QUADRATURE_DECODER = 101,      /**< the counter/timer is a quadrature decoder */
  AXI_CAP_THRESHOLD_CHANNELS = 105,      /**< channels that compare a threshold themselves */
  AXI_CAP_INTERNAL_CURRENT_SOURCE = 106,
  AXI_CAP_THERMOCOUPLE = 111,
  AXI_CAP_TEMPERATURE_STREAM = 112, /**< temperature data in the stream */
  AXI_CAP_FLOAT_DATA = 116,         /**< the device delivers floating-point values */
  AXI_CAP_TRIGGER_FLAG_119 = 119,   /**< trigger flags, reported as the driver answers */
  AXI_CAP_TRIGGER_FLAG_120 = 120,
  AXI_CAP_RTD = 122,
  AXI_CAP_SYNC_MODE = 124,                   /**< sync mode settable */
  AXI_CAP_DATA_FILTERS = 125,                /**< data filter types other than AXI_FILTER_NONE */
  AXI_CAP_REFERENCE_EXTERNAL_POSITIVE = 129, /**< reference trigger: external, positive */
  AXI_CAP_REFERENCE_EXTERNAL_NEGATIVE = 130,
  AXI_CAP_REFERENCE_THRESHOLD_POSITIVE = 131,
  AXI_CAP_REFERENCE_THRESHOLD_NEGATIVE = 132,
  AXI_CAP_POST_TRIGGER_COUNT = 133, /**< post-trigger scan count */
  AXI_CAP_STRAIN = 134,
  AXI_CAP_INTERNAL_EXCITATION = 135,
  AXI_CAP_EXTERNAL_EXCITATION = 136,
  AXI_CAP_EXCITATION_VOLTAGE_MIN = 137,   /**< lowest excitation voltage, volts (a double) */
  AXI_CAP_EXCITATION_VOLTAGE_MAX = 138,   /**< highest excitation voltage, volts (a double) */
  AXI_CAP_CHANNEL_MEASUREMENT_TYPE = 143, /**< a measurement type per channel */
  AXI_CAP_THERMISTOR = 144,
  AXI_CAP_CURRENT = 145,
  AXI_CAP_BRIDGE = 146,
  AXI_CAP_RESISTANCE = 147
};

/** Size of the text buffers the host passes to the board queries. */
#define AXI_TEXT_SIZE 64

/** TEDS host records (layouts fixed: byte offsets checked at build time).
 * @ingroup sensors */
typedef struct TedsBasicInfo {
  int32_t manufacturerId; /**< byte 0 */
  int32_t modelNumber;    /**< byte 4 */
  int32_t versionNumber;  /**< byte 8 */
  int32_t serialNumber;   /**< byte 12 */
  char versionLetter;     /**< byte 16 */
} TedsBasicInfo;          /* 20 bytes */

/** Strain-gauge data of a TEDS, in the order the library fills it.
 * @ingroup sensors */
typedef struct TedsStrainInfo {
  double d0;      /**< byte 0 */
  int32_t i0;     /**< byte 8 */
  int32_t i1;     /**< byte 12 */
  int32_t i2;     /**< byte 16 */
  int32_t i3;     /**< byte 20 */
  int32_t i4;     /**< byte 24 */
  float f[13];    /**< byte 28 .. 76 */
  char text[3];   /**< byte 80 */
} TedsStrainInfo; /* 88 bytes */

/** Bridge-sensor data of a TEDS, in the order the library fills it.
 * @ingroup sensors */
typedef struct TedsBridgeSensorInfo {
  double d0;            /**< byte 0 */
  int32_t i[6];         /**< byte 8 .. 28 */
  float f[8];           /**< byte 32 .. 60 */
  char text[3];         /**< byte 64 */
} TedsBridgeSensorInfo; /* 72 bytes */

/** @} */

/* ---- Task life and status ---- */
/** @addtogroup tasks
 * @{ */

/** Opens one subsystem of a board as a new task and writes its handle to *taskHandle.
 * A task already open for the same board, type and element is closed first.
 * @param[out] taskHandle receives the new task's handle; must not be null.
 * @param boardName the board's name, compared exactly (AxiGetBoardNames lists them); null or
 *   "" takes the first installed board. Read during the call only.
 * @param subsystemType AXI_SS_...
 * @param element the number of that subsystem on the board, from 0.
 * @param inputConfiguration AXI_INPUT_SINGLE_ENDED or AXI_INPUT_DIFFERENTIAL (analog input
 *   only; the other types ignore it).
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER for a null taskHandle; AXI_E_LAST_ERROR when
 *   no board is installed; AXI_E_NO_SINGLE_ENDED or AXI_E_NO_DIFFERENTIAL for an input
 *   configuration the board lacks; AXI_E_NOT_QUADRATURE_DECODER when the element is no
 *   decoder; AXI_E_TASK_CREATE_FAILED; a driver code for an unknown board, type or element. */
AXI_API int AxiCreateTask(int* taskHandle, const char* boardName, int subsystemType, int element,
                          int inputConfiguration);

/** Ends the task: its subsystem is reset (a run in progress stops) and released, and the
 * board is closed when no other task uses it. The handle is invalid afterwards. A call for
 * the task in progress on another thread is waited for first.
 * @param[in] taskHandle the task.
 * @return AXI_OK; AXI_E_INVALID_TASK for a null, unknown or already closed handle. */
AXI_API int AxiCloseTask(int* taskHandle);

/** Reports, once, the run-time error the driver signalled since the last check. A read or
 * write of an analog task reports and clears the same error. For analog input it then
 * reports a gap in the data that no read has reached yet; the reads then pass that place
 * without a code.
 * @param[in] taskHandle the task.
 * @return AXI_OK when none is waiting; AXI_E_TRIGGER_ERROR, AXI_E_FIFO_UNDERFLOW,
 *   AXI_E_FIFO_OVERFLOW, AXI_E_DEVICE_ERROR or a driver code from buffer handling; for a gap
 *   AXI_E_OVERRUN, or the driver's code for a buffer the library could not take (see
 *   Reads). */
AXI_API int AxiCheckStatus(int* taskHandle);

/** The text of any result code (library, driver or unknown).
 * @param[out] length receives the text's length without the terminating zero.
 * @param code any result code.
 * @return the text, owned by the library: it stays valid at least until this thread calls
 *   the function again; null, with nothing written, when length is null.
 * @ingroup codes */
AXI_API const char* AxiGetErrorString(int* length, int code);

/** @} */

/* ---- Configuration ---- */
/** @addtogroup analog_input
 * @{ */

/** Replaces the task's channel list (analog input, analog output) and sets its range. A new
 * selection needs new timing before a clocked run.
 * @param[out] channelCount receives the number of entries in the list.
 * @param[in] taskHandle the task.
 * @param channels a text such as "0:3,8" (ranges with ':', items with ','; any prefix before
 *   a number is skipped, so "AI5" is 5); a channel may appear more than once.
 * @param gain one gain for every channel (a gain the board offers;
 *   AXI_CAP_CHANNEL_LIST_GAINS).
 * @param rangeMin, rangeMax the input or output range in volts at gain 1.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER (null channelCount or channels);
 *   AXI_E_NOT_IMPLEMENTED for digital, counter and quadrature tasks, which have no channel
 *   list; a driver code for a channel, gain or range the board refuses. */
AXI_API int AxiSelectChannels(int* channelCount, int* taskHandle, const char* channels, int gain,
                              double rangeMin, double rangeMax);

/** Selects sample codes or volts for reads and writes (analog input and output).
 * @param[in] taskHandle the task.
 * @param raw non-zero: reads deliver, and writes take, sample codes; 0: volts.
 * @return AXI_OK. */
AXI_API int AxiSelectRawFormat(int* taskHandle, unsigned char raw);

/** Sets how the task moves data and configures it. Select the channels first.
 * @param[out] actualRate receives the clock rate the board actually runs at (Hz).
 * @param[in] taskHandle the task.
 * @param bufferMode AXI_BUFFER_MODE_FINITE, _CONTINUOUS or _RESEND (output only).
 * @param samplesPerChannel scans per buffer (finite: the whole run).
 * @param rate scans per second (Hz), above 0; the board picks the nearest rate it can make.
 * @param clockMode AXI_CLOCK_MODE_INTERNAL, _EXTERNAL or _SINGLE_VALUE.
 * @param bufferCount driver buffers kept circulating in continuous mode (at least 2 advised).
 * @param syncMode AXI_SYNC_MODE_NONE, _MASTER or _SLAVE (analog input).
 * @return AXI_OK; AXI_E_INVALID_SAMPLE_RATE; AXI_E_INVALID_RESULT_POINTER (null actualRate);
 *   AXI_E_NO_TIMED_IO (digital, counter and quadrature tasks, or a board without clocked
 *   operation); AXI_E_RESEND_BUFFER_INVALID (resend on input); AXI_E_NO_BUFFERING;
 *   AXI_E_NO_CONTINUOUS_MODE; AXI_E_NO_SINGLE_VALUE; AXI_E_INVALID_NUMBER_OF_CHANNELS (more
 *   channels than the board's channel list holds); driver codes.
 * @ingroup timing */
AXI_API int AxiSetTiming(double* actualRate, int* taskHandle, unsigned bufferMode,
                         unsigned samplesPerChannel, double rate, int clockMode, int bufferCount,
                         unsigned syncMode);

/** Applies the settings made so far to the driver (the settings calls that need it do this
 * themselves).
 * @param[in] taskHandle the task.
 * @return AXI_OK; driver codes. */
AXI_API int AxiSubsystemConfig(int* taskHandle);

/** Sets the gain of every list entry of one channel.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board.
 * @param[in,out] gain the gain wanted; receives the gain the board actually set (left
 *   unchanged when the channel is not in the list, which is no error).
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER (null gain); driver codes. */
AXI_API int AxiSubsystemSetChannelGain(int* taskHandle, int channel, double* gain);

/** Per-channel scaling and driver options of an analog-input channel.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be in the list.
 * @param addend, multiplier with applyScaling, the channel's values (volts after the gain)
 *   become value x multiplier + addend, and the channel measures plain voltage again.
 * @param currentSourceOption, channelOption with applyDriverOptions, sent to the driver
 *   unchanged (AXI_CURRENT_SOURCE_INTERNAL selects the internal current source).
 * @param applyScaling non-zero: apply addend and multiplier.
 * @param applyDriverOptions non-zero: send currentSourceOption and channelOption.
 * @return AXI_OK; AXI_E_INVALID_CHANNEL_NUMBER (channel not in the list);
 *   AXI_E_NOT_IMPLEMENTED (not analog input); driver codes. */
AXI_API int AxiSubsystemSetChannelOption(int* taskHandle, unsigned channel, double addend,
                                         double multiplier, int currentSourceOption,
                                         int channelOption, unsigned char applyScaling,
                                         unsigned char applyDriverOptions);

/** @} */

/* ---- Triggering ---- */
/** @addtogroup triggers
 * @{ */

/** Sets the start trigger and configures the task.
 * @param[in] taskHandle the task.
 * @param type AXI_TRIGGER_EXTERNAL, _THRESHOLD or _SOFTWARE.
 * @param polarity AXI_POLARITY_POSITIVE or _NEGATIVE (not examined for software).
 * @param level the threshold in volts (threshold only), on the channel set with
 *   AxiSetTriggerThresholdChannel; a board that cannot compare levels itself gets the level
 *   from its analog output with the highest element (8-bit), compared on channel 0.
 * @return AXI_OK; AXI_E_INVALID_TRIGGER_SETTING (unknown type or polarity);
 *   AXI_E_INVALID_TRIGGER_TYPE (the board lacks that trigger); AXI_E_CHANNEL_NO_TRIGGER_MODE
 *   (the channel cannot compare levels); AXI_E_CHANNEL_NOT_IN_LIST (the threshold channel, or
 *   channel 0 for the output path, is not selected); AXI_E_NO_THRESHOLD_DAC;
 *   AXI_E_INVALID_RANGE, AXI_E_INVALID_GAIN; driver codes. */
AXI_API int AxiSetTrigger(int* taskHandle, int type, int polarity, double level);

/** The analog-input channel whose level a threshold start trigger compares (0 until set).
 * Not checked here: AxiSetTrigger checks it.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board.
 * @return AXI_OK; AXI_E_INVALID_TASK. */
AXI_API int AxiSetTriggerThresholdChannel(int* taskHandle, int channel);

/** Sets the reference trigger that ends a run postTriggerScans scans after it fires. A
 * software reference trigger needs no capability and takes no scan count.
 * @param[in] taskHandle the task.
 * @param type, polarity, level as AxiSetTrigger (level in volts).
 * @param postTriggerScans scans taken after the trigger fires.
 * @param thresholdChannel the channel compared (threshold type; must be selected).
 * @return AXI_OK; AXI_E_INVALID_TRIGGER_SETTING; AXI_E_INVALID_TRIGGER_TYPE;
 *   AXI_E_CHANNEL_NOT_IN_LIST; AXI_E_NO_POST_TRIGGER_COUNT (a non-zero count on a board
 *   without it); driver codes. */
AXI_API int AxiSetReferenceTrigger(int* taskHandle, int type, int polarity,
                                   unsigned postTriggerScans, double level, int thresholdChannel);

/** Switches triggered scan on or off: on each retrigger the board takes scanCount scans.
 * @param[in] taskHandle the task.
 * @param enable 0 switches it off (nothing else is examined).
 * @param unused ignored.
 * @param scanCount scans per trigger, at most AXI_CAP_TRIGGERED_SCAN_COUNT_MAX.
 * @param retriggerSource AXI_TRIGGER_SOURCE_SOFTWARE (at retriggerFrequency),
 *   AXI_TRIGGER_SOURCE_EXTERNAL_POSITIVE, or another driver trigger code where the board
 *   takes any source (AXI_CAP_RETRIGGER_SOURCE).
 * @param retriggerFrequency retriggers per second (Hz) of the software source.
 * @return AXI_OK; AXI_E_NO_TRIGGERED_SCAN; AXI_E_TRIGGERED_SCAN_COUNT_TOO_LARGE;
 *   AXI_E_TRIGGERED_SCAN_CONFIG (a source the board cannot retrigger from); driver codes. */
AXI_API int AxiSetTriggeredScan(int* taskHandle, unsigned char enable, unsigned unused,
                                unsigned scanCount, int retriggerSource, double retriggerFrequency);

/** Sets (when the matching set flag is non-zero) and then reads back the driver's trigger
 * code and its second trigger setting; 0 is read back where the driver has none. Both
 * pointers are written and must not be null.
 * @param[in] taskHandle the task.
 * @param[in,out] triggerCode the driver's trigger code (AXI_TRIGGER_SOURCE_...).
 * @param[in,out] secondSetting the driver's second trigger setting (its own code).
 * @param setTrigger non-zero: set *triggerCode first.
 * @param setSecondSetting non-zero: set *secondSetting first.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; driver codes. */
AXI_API int AxiTriggerSettings(int* taskHandle, unsigned* triggerCode, unsigned* secondSetting,
                               unsigned char setTrigger, unsigned char setSecondSetting);

/** Writes 1 or 0 to each flag: whether the board offers the capability named. No pointer
 * may be null.
 * @param[in] taskHandle the task.
 * @param[out] triggerFlag21 AXI_CAP_TRIGGER_FLAG_21.
 * @param[out] externalNegative AXI_CAP_TRIGGER_EXTERNAL_NEGATIVE.
 * @param[out] thresholdNegative AXI_CAP_TRIGGER_THRESHOLD_NEGATIVE.
 * @param[out] externalPositive AXI_CAP_TRIGGER_EXTERNAL_POSITIVE.
 * @param[out] thresholdPositive AXI_CAP_TRIGGER_THRESHOLD_POSITIVE.
 * @param[out] software AXI_CAP_TRIGGER_SOFTWARE.
 * @param[out] triggerFlag120 AXI_CAP_TRIGGER_FLAG_120.
 * @param[out] triggerFlag119 AXI_CAP_TRIGGER_FLAG_119.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER (any pointer null); driver codes. */
AXI_API int AxiTriggerProperties(int* taskHandle, unsigned char* triggerFlag21,
                                 unsigned char* externalNegative, unsigned char* thresholdNegative,
                                 unsigned char* externalPositive, unsigned char* thresholdPositive,
                                 unsigned char* software, unsigned char* triggerFlag120,
                                 unsigned char* triggerFlag119);

/** @} */

/* ---- Clock and properties ---- */
/** @addtogroup timing
 * @{ */

/** Sets, for each set flag that is non-zero, the clock frequency, the external clock divider
 * or the clock source, configures when anything was set, then reads all three back
 * (frequency 0.0, divider 1 and external where the driver has no value). All three pointers
 * are written and must not be null.
 * @param[in] taskHandle the task.
 * @param[in,out] frequency the clock frequency (Hz).
 * @param[in,out] divider the external clock divider.
 * @param[in,out] internalClock non-zero: the internal clock; 0: an external one.
 * @param setFrequency, setDivider, setSource non-zero: set that value first.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; driver codes. */
AXI_API int AxiClockSettings(int* taskHandle, double* frequency, unsigned* divider,
                             unsigned char* internalClock, unsigned char setFrequency,
                             unsigned char setDivider, unsigned char setSource);

/** Writes the clock's limits. No pointer may be null.
 * @param[in] taskHandle the task.
 * @param[out] frequencyMax, frequencyMin the highest and lowest clock frequency (Hz).
 * @param[out] dividerMax, dividerMin the largest and smallest external divider.
 * @param[out] baseFrequency the base clock frequency (Hz).
 * @param[out] clockFlag24, clockFlag25, clockFlag99 1 or 0: AXI_CAP_CLOCK_FLAG_24, _25, _99.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER (any pointer null); driver codes. */
AXI_API int AxiClockProperties(int* taskHandle, double* frequencyMax, double* frequencyMin,
                               double* dividerMax, double* dividerMin, double* baseFrequency,
                               unsigned char* clockFlag24, unsigned char* clockFlag25,
                               unsigned char* clockFlag99);

/** Writes the largest channel list the board takes and the number of entries selected.
 * @param[in] taskHandle the task.
 * @param[out] maxChannelListSize receives the largest channel-list size.
 * @param[out] channelCount receives the number of entries selected.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; driver codes. */
AXI_API int AxiChannelListProperties(int* taskHandle, int* maxChannelListSize, int* channelCount);

/** Enumerates the values of one capability. A capability without values gives a count of 0.
 * @param[in] taskHandle the task.
 * @param capability AXI_CAP_..., for example AXI_CAP_THRESHOLD_CHANNELS.
 * @param[out] count receives the number of values.
 * @param index AXI_INDEX_COUNT_ONLY, or 1..count for one value.
 * @param[out] first, second receive that value's two numbers (0.0 for index
 *   AXI_INDEX_COUNT_ONLY or an index past the count).
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; driver codes. */
AXI_API int AxiSubsystemProperties(int* taskHandle, int capability, int* count, int index,
                                   double* first, double* second);

/** @} */

/* ---- Reads ---- */
/** @addtogroup analog_input
 * Analog input: volts (or codes with AxiSelectRawFormat, or engineering units for sensor
 * channels). Without timing (single-value mode) each read asks the board for one value per
 * channel and sample at once. With timing the first read starts the run when it is not
 * running; reads then wait up to timeout seconds (whole seconds) for the values; a finite
 * run's read also waits for the run to end unless noWait is set. After an orderly stop
 * reads take what is still queued and do not start again; a read that starts the run again
 * (a continuous run that ended by itself) delivers what was queued before first.
 * A read that ends with a code after copying values (AXI_E_TIMEOUT, AXI_E_ABORTED, a
 * run-time error, a gap) has still written them and their count; they are not delivered
 * again. Where scans are missing from a continuous run's data (the driver ran out of
 * buffers: AXI_E_OVERRUN; a buffer the library could not take: the driver's code), the
 * read that reaches that place ends there with the code, after the scans before it, unless
 * AxiCheckStatus reported it first: each gap is reported once.
 * Digital input: AxiReadDblDataPt gives the port's value (one bit per line). Counter: the
 * count, or the result of the measurement mode set (see the counter modes). Quadrature
 * decoder: the signed position. Other reads need one channel in the list.
 * A read blocks the calling thread while it waits; AxiSubsystemStop with abort, from another
 * thread, ends it.
 * Common codes: AXI_E_INVALID_TIMEOUT; AXI_E_INVALID_RESULT_POINTER; AXI_E_INVALID_READ_BUFFER;
 * AXI_E_INVALID_NUMBER_OF_CHANNELS (a channel count other than the list's, or a point or 1D
 * read of a list that is not one channel); AXI_E_INVALID_NUMBER_OF_POINTS (0 samples);
 * AXI_E_TIMEOUT; AXI_E_OVERRUN; AXI_E_DATA_QUEUE_OVERFLOW (continuous data not read in time; the
 * run is stopped); AXI_E_ABORTED (AxiSubsystemStop with abort during the read); a pending run-time
 * error (as AxiCheckStatus); AXI_E_SAMPLES_WIDER_THAN_16_BITS (U16 reads);
 * AXI_E_NO_SINGLE_VALUE; AXI_E_NO_CONTINUOUS_BUFFERING; AXI_E_SYNC_GROUP_NOT_DEFINED (a slave
 * without master); AXI_E_NOT_IMPLEMENTED (a task kind that cannot read); driver codes.
 * @{ */

/** One value of the one selected channel (or of the port, counter or decoder).
 * @param[out] value receives the value.
 * @param[in] taskHandle the task.
 * @param timeout seconds to wait for the value, at least 0 (whole seconds counted).
 * @return AXI_OK; the common codes of reads above. */
AXI_API int AxiReadDblDataPt(double* value, int* taskHandle, double timeout);
/** As AxiReadDblDataPt, the value as an unsigned 32-bit number.
 * @copydetails AxiReadDblDataPt */
AXI_API int AxiReadU32DataPt(unsigned* value, int* taskHandle, double timeout);
/** As AxiReadDblDataPt, the value as an unsigned 16-bit number.
 * @copydetails AxiReadDblDataPt */
AXI_API int AxiReadU16DataPt(unsigned short* value, int* taskHandle, double timeout);

/** Up to *count values of the one selected channel.
 * @param[in,out] count the number of values wanted (the elements data holds); receives the
 *   number read.
 * @param[out] data the host's array of at least *count elements.
 * @param[in] taskHandle the task.
 * @param timeout seconds to wait for the values, at least 0 (whole seconds counted).
 * @param noWait AXI_READ_WAIT, or AXI_READ_NO_WAIT: take only what has arrived.
 * @return AXI_OK; the common codes of reads above. */
AXI_API int AxiReadDblData1D(int* count, double* data, int* taskHandle, double timeout,
                             unsigned char noWait);
/** As AxiReadDblData1D, the values as unsigned 32-bit numbers.
 * @copydetails AxiReadDblData1D */
AXI_API int AxiReadU32Data1D(int* count, unsigned* data, int* taskHandle, double timeout,
                             unsigned char noWait);
/** As AxiReadDblData1D, the values as unsigned 16-bit numbers.
 * @copydetails AxiReadDblData1D */
AXI_API int AxiReadU16Data1D(int* count, unsigned short* data, int* taskHandle, double timeout,
                             unsigned char noWait);

/** *samplesPerChannel samples of each of *channelCount channels into data, channel-major.
 * @param[in] arraySize the number of elements data holds, at least *samplesPerChannel x
 *   *channelCount (else AXI_E_READ_BUFFER_TOO_SMALL).
 * @param[out] data the host's array.
 * @param[in] taskHandle the task.
 * @param[in,out] samplesPerChannel the samples wanted per channel; receives the samples per
 *   channel delivered (fewer with noWait or when a continuous run ended; 0 when a finite run
 *   has already been read).
 * @param[in,out] channelCount the number of channels selected; receives the channels
 *   delivered (0 when a finite run has already been read).
 * @param timeout seconds to wait for the values, at least 0 (whole seconds counted).
 * @param noWait AXI_READ_WAIT, or AXI_READ_NO_WAIT: take only what has arrived.
 * @return AXI_OK; AXI_E_READ_BUFFER_TOO_SMALL; the common codes of reads above. */
AXI_API int AxiReadDblData2D(unsigned* arraySize, double* data, int* taskHandle,
                             unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                             unsigned char noWait);
/** As AxiReadDblData2D, the values as unsigned 32-bit numbers.
 * @copydetails AxiReadDblData2D */
AXI_API int AxiReadU32Data2D(unsigned* arraySize, unsigned* data, int* taskHandle,
                             unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                             unsigned char noWait);
/** As AxiReadDblData2D, the values as unsigned 16-bit numbers.
 * @copydetails AxiReadDblData2D */
AXI_API int AxiReadU16Data2D(unsigned* arraySize, unsigned short* data, int* taskHandle,
                             unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                             unsigned char noWait);

/** @} */

/* ---- Writes ---- */
/** @addtogroup output
 * Analog output: volts (or codes with AxiSelectRawFormat), converted over the selected range
 * and gain. Without timing each value goes to its channel at once. With timing a write
 * hands one buffer to the driver and writes the number of buffers queued and not yet played
 * to *queuedBuffers. A continuous output that the task started plays until it is stopped or
 * runs dry (every queued buffer played): the next write then fails with
 * AXI_E_FIFO_UNDERFLOW, once, after the driver's buffers have been freed; later writes
 * queue for a new start. Digital output: AxiWriteU32DataPt or AxiWriteDblDataPt sets the
 * port (one bit per line). The time-out is checked but not used. The data are copied during
 * the call; the host's array is free again when it returns.
 * Common codes: AXI_E_INVALID_TIMEOUT; AXI_E_INVALID_WRITE_BUFFER (null data, or a total
 * count that is no multiple of the channel count); AXI_E_INVALID_RESULT_POINTER (null
 * queuedBuffers); AXI_E_INVALID_NUMBER_OF_CHANNELS (channel count other than the list's, or a
 * point or 1D write to a list that is not one channel); a pending run-time error (as
 * AxiCheckStatus); AXI_E_NO_SINGLE_VALUE; AXI_E_NO_CONTINUOUS_BUFFERING; AXI_E_INVALID_GAIN,
 * AXI_E_INVALID_RANGE, AXI_E_INVALID_ENCODING, AXI_E_INVALID_RESOLUTION (conversion);
 * AXI_E_FIFO_UNDERFLOW (a continuous output ran dry); AXI_E_NOT_IMPLEMENTED (a task kind
 * that cannot write); driver codes.
 * @{ */

/** One value to the one selected channel (or to the port).
 * @param[in] taskHandle the task.
 * @param timeout seconds, at least 0 (checked, not used).
 * @param[in] value the value.
 * @return AXI_OK; the common codes of writes above. */
AXI_API int AxiWriteDblDataPt(int* taskHandle, double timeout, const double* value);
/** As AxiWriteDblDataPt, the value as an unsigned 32-bit number.
 * @copydetails AxiWriteDblDataPt */
AXI_API int AxiWriteU32DataPt(int* taskHandle, double timeout, const unsigned* value);
/** As AxiWriteDblDataPt, the value as an unsigned 16-bit number.
 * @copydetails AxiWriteDblDataPt */
AXI_API int AxiWriteU16DataPt(int* taskHandle, double timeout, const unsigned short* value);

/** count values for the one selected channel. In resend buffer mode the first write starts
 * the output when it is idle.
 * @param count the number of values.
 * @param[in] taskHandle the task.
 * @param timeout seconds, at least 0 (checked, not used).
 * @param[in] data the host's array of count values.
 * @param[out] queuedBuffers receives the number of buffers queued and not yet played.
 * @return AXI_OK; the common codes of writes above. */
AXI_API int AxiWriteDblData1D(unsigned count, int* taskHandle, double timeout, const double* data,
                              int* queuedBuffers);
/** As AxiWriteDblData1D, the values as unsigned 32-bit numbers.
 * @copydetails AxiWriteDblData1D */
AXI_API int AxiWriteU32Data1D(unsigned count, int* taskHandle, double timeout, const unsigned* data,
                              int* queuedBuffers);
/** As AxiWriteDblData1D, the values as unsigned 16-bit numbers.
 * @copydetails AxiWriteDblData1D */
AXI_API int AxiWriteU16Data1D(unsigned count, int* taskHandle, double timeout,
                              const unsigned short* data, int* queuedBuffers);

/** totalCount values, channel-major, for channelCount channels; totalCount or channelCount 0
 * writes nothing and succeeds. In finite buffer mode a started write returns once every
 * queued buffer, earlier writes' too, has been played (or after about 10 s, leaving the
 * rest queued) and the played buffers are freed.
 * @param totalCount the number of values, a multiple of channelCount.
 * @param[in] taskHandle the task.
 * @param timeout seconds, at least 0 (checked, not used).
 * @param[in] data the host's array of totalCount values.
 * @param channelCount the number of channels selected.
 * @param start AXI_WRITE_START (exactly 1) starts the output when it is idle,
 *   AXI_WRITE_QUEUE only queues the buffer.
 * @param[out] queuedBuffers receives the number of buffers queued and not yet played.
 * @return AXI_OK; the common codes of writes above. */
AXI_API int AxiWriteDblData2D(unsigned totalCount, int* taskHandle, double timeout,
                              const double* data, unsigned channelCount, unsigned char start,
                              int* queuedBuffers);
/** As AxiWriteDblData2D, the values as unsigned 32-bit numbers.
 * @copydetails AxiWriteDblData2D */
AXI_API int AxiWriteU32Data2D(unsigned totalCount, int* taskHandle, double timeout,
                              const unsigned* data, unsigned channelCount, unsigned char start,
                              int* queuedBuffers);
/** As AxiWriteDblData2D, the values as unsigned 16-bit numbers.
 * @copydetails AxiWriteDblData2D */
AXI_API int AxiWriteU16Data2D(unsigned totalCount, int* taskHandle, double timeout,
                              const unsigned short* data, unsigned channelCount,
                              unsigned char start, int* queuedBuffers);

/** @} */

/* ---- Run control ---- */
/** @addtogroup sync
 * @{ */

/** Starts the task's run when the driver is idle (nothing happens when it already runs, or
 * for an output in single-value mode). A task of an AxiSimultaneousStart list only reports
 * that it is ready; the last one to do so starts them all.
 * @param[in] taskHandle the task.
 * @return AXI_OK; AXI_E_NO_TIMED_IO; AXI_E_SIMULTANEOUS_START_COUNT;
 *   AXI_E_SYNC_GROUP_NOT_DEFINED; driver codes. */
AXI_API int AxiSubsystemStart(int* taskHandle);

/** Stops a running task and waits until it is idle. Stopping an idle task is no error. An
 * output's stop then gives every played or queued buffer back; the buffers it could not
 * free are freed by the next stop or by AxiCloseTask.
 * @param[in] taskHandle the task.
 * @param orderly AXI_STOP_ORDERLY lets the buffer in progress finish; AXI_STOP_ABORT stops at
 *   once and ends a read in progress (on another thread) with AXI_E_ABORTED.
 * @return AXI_OK; driver codes (among them a failure to give an output's buffers back). */
AXI_API int AxiSubsystemStop(int* taskHandle, unsigned char orderly);

/** Waits until the task's run has ended.
 * @param[in] taskHandle the task.
 * @param timeout seconds, whole seconds counted; 0 or less waits without limit, one between 0
 *   and 1 gives up at the first look.
 * @return AXI_OK; AXI_E_TIMEOUT; driver codes. */
AXI_API int AxiSubsystemWaitUntilDone(int* taskHandle, double timeout);

/** Prepares count tasks to start together: each task's AxiSubsystemStart then only marks it
 * ready, and the driver starts all of them at once when the last is started. Call again to
 * start the same tasks together again.
 * @param[in] taskHandles the host's array of count task handles, read during the call.
 * @param count the number of handles, at least 1.
 * @return AXI_OK; AXI_E_TASK_LIST_INVALID (no handles); AXI_E_INVALID_TASK (a handle
 *   unknown); AXI_E_NO_SIMULTANEOUS_START (a task whose subsystem cannot);
 *   AXI_E_SUBSYSTEM_NOT_OPEN. */
AXI_API int AxiSimultaneousStart(const int* taskHandles, unsigned count);

/** @} */

/* ---- Counter/timer and quadrature decoder ---- */
/** @addtogroup counters
 * Each mode call configures the counter; the count modes also start it. AxiReadDblDataPt
 * reads the result. A task of another kind answers AXI_E_NOT_IMPLEMENTED.
 * @{ */

/** Continuous edge-to-edge measurement; reads give the counter's value.
 * @param[in] taskHandle the task.
 * @param startEdge, endEdge AXI_EDGE_...
 * @return AXI_OK; driver codes. */
AXI_API int AxiSubsystemSetCtrContMeasureMode(int* taskHandle, unsigned startEdge,
                                              unsigned endEdge);

/** Counts events on the counter's external clock input, starting now; reads give the count
 * (0 .. 4294967295).
 * @param[in] taskHandle the task.
 * @param gateSelector AXI_GATE_LOW_LEVEL, _HIGH_LEVEL or _NONE.
 * @return AXI_OK; driver codes. */
AXI_API int AxiSubsystemSetCtrCountMode(int* taskHandle, int gateSelector);

/** Frequency measurement between two rising edges; reads give the frequency in kHz.
 * @param[in] taskHandle the task.
 * @param gateFlag AXI_MEASURE_GATE_EDGES or AXI_MEASURE_CLOCK_EDGES.
 * @return AXI_OK; AXI_E_NO_GATE_RISING_EDGE, AXI_E_NO_CLOCK_RISING_EDGE; driver codes. */
AXI_API int AxiSubsystemSetCtrFreqMode(int* taskHandle, int gateFlag);

/** One pulse when the gate fires.
 * @param[out] result receives the width the counter actually makes (ms).
 * @param[in] taskHandle the task.
 * @param pulseWidth the pulse's width in milliseconds.
 * @param gateSelector AXI_GATE_HIGH_EDGE, _LOW_EDGE or _NONE.
 * @param pulseType the driver's pulse type (AXI_PULSE_TYPE_DEFAULT).
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; driver codes (a width the clock cannot
 *   make). */
AXI_API int AxiSubsystemSetCtrOneShotMode(double* result, int* taskHandle, double pulseWidth,
                                          int gateSelector, unsigned pulseType);

/** As AxiSubsystemSetCtrOneShotMode, a pulse on every gate edge (AXI_GATE_NONE leaves the gate
 * setting as it was).
 * @copydetails AxiSubsystemSetCtrOneShotMode */
AXI_API int AxiSubsystemSetCtrOneShotRepeatMode(double* result, int* taskHandle, double pulseWidth,
                                                int gateSelector, unsigned pulseType);

/** Period measurement as AxiSubsystemSetCtrFreqMode; reads give the period in milliseconds.
 * @param[in] taskHandle the task.
 * @param gateFlag AXI_MEASURE_GATE_EDGES or AXI_MEASURE_CLOCK_EDGES.
 * @return AXI_OK; AXI_E_NO_GATE_RISING_EDGE, AXI_E_NO_CLOCK_RISING_EDGE; driver codes. */
AXI_API int AxiSubsystemSetCtrPeriodMode(int* taskHandle, int gateFlag);

/** Generates a pulse train.
 * @param[out] result receives the frequency the counter actually makes (Hz).
 * @param[in] taskHandle the task.
 * @param frequency the pulses per second (Hz).
 * @param pulseWidth the pulse's width in percent of the period (above 0, up to 100).
 * @param gateSelector as AxiSubsystemSetCtrCountMode.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; driver codes (a frequency or width out of
 *   range). */
AXI_API int AxiSubsystemSetCtrRateMode(double* result, int* taskHandle, double frequency,
                                       double pulseWidth, int gateSelector);

/** Measures the time from startEdge to endEdge on the internal clock; reads wait (whole
 * seconds of their time-out; 0: no wait) until the count has settled and give the time in
 * milliseconds.
 * @param[in] taskHandle the task.
 * @param startEdge, endEdge AXI_EDGE_...
 * @return AXI_OK; AXI_E_NO_GATE_RISING_EDGE, AXI_E_NO_GATE_FALLING_EDGE,
 *   AXI_E_NO_CLOCK_RISING_EDGE, AXI_E_NO_CLOCK_FALLING_EDGE (an edge the counter cannot
 *   measure; see AXI_CAP_MEASURE_EDGES); AXI_E_TIMEOUT from the read; driver codes. */
AXI_API int AxiSubsystemSetCtrMeasureMode(int* taskHandle, unsigned startEdge, unsigned endEdge);

/** Counts up and down, starting now; reads give the signed count.
 * @param[in] taskHandle the task.
 * @return AXI_OK; driver codes. */
AXI_API int AxiSubsystemSetCtrUpDownMode(int* taskHandle);

/** Sets up the quadrature decoder and starts it; reads give the signed position.
 * @param[in] taskHandle the task.
 * @param firstSetting the prescale (AXI_QUAD_PRESCALE_NONE).
 * @param secondSetting the driver's scale mode (AXI_QUAD_SCALE_MODE_DEFAULT).
 * @param decoderFlag AXI_QUAD_INDEX_OFF or _ON.
 * @return AXI_OK; driver codes. */
AXI_API int AxiSubsystemSetQuadEncoder(int* taskHandle, unsigned firstSetting,
                                       unsigned secondSetting, unsigned char decoderFlag);

/** @} */

/* ---- Sensor channel settings (analog input) ---- */
/** @addtogroup sensors
 * Each prepares one selected channel for a measurement, configures the task and makes the
 * channel's reads deliver that quantity. A device that lacks the measurement answers with
 * its AXI_E_NO_... code (checked before the channel); a channel that is not selected gives
 * AXI_E_CHANNEL_NOT_IN_LIST; another task kind AXI_E_NOT_IMPLEMENTED; the driver's codes
 * pass through. Excitation source, excitation voltage and filter type apply to the whole
 * subsystem: the last call wins. filterType: AXI_FILTER_NONE (any device) or a driver
 * filter code (AXI_E_NO_DATA_FILTER without AXI_CAP_DATA_FILTERS).
 * @{ */

/** Strain gauge; reads give strain (m/m).
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param bridgeConfig AXI_BRIDGE_... (else AXI_E_INVALID_BRIDGE_TYPE).
 * @param excitationSource AXI_EXCITATION_INTERNAL or _EXTERNAL (AXI_E_NO_INTERNAL_EXCITATION,
 *   AXI_E_NO_EXTERNAL_EXCITATION).
 * @param excitationVoltage volts within the device's limits (AXI_E_EXCITATION_TOO_LOW,
 *   AXI_E_EXCITATION_TOO_HIGH).
 * @param param1, param2, param3, param4, param5, param6 the gauge's resistance (ohms),
 *   Poisson's ratio, lead resistance (ohms), offset (volts), gauge factor and shunt
 *   calibration (0: none), passed to the driver's strain conversion.
 * @return AXI_OK; AXI_E_NO_STRAIN; the codes above. */
AXI_API int AxiStrainChannelSettings(int* taskHandle, int channel, int bridgeConfig,
                                     int excitationSource, double excitationVoltage, double param1,
                                     double param2, double param3, double param4, double param5,
                                     double param6);

/** Bridge sensor (load cell and the like); reads give the sensor's units.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param excitationSource, excitationVoltage as AxiStrainChannelSettings (volts).
 * @param param1, param2, param3, param4, param5, param6 the sensor's sensitivity (mV/V per
 *   unit, used when the rated output is 0), rated output (mV/V at full scale), offset
 *   (volts), zero balance (mV/V), full scale and calibration factor (0: none), passed to the
 *   driver's bridge conversion.
 * @return AXI_OK; AXI_E_NO_BRIDGE; the codes above. */
AXI_API int AxiBridgeSensorChannelSettings(int* taskHandle, int channel, int excitationSource,
                                           double excitationVoltage, double param1, double param2,
                                           double param3, double param4, double param5,
                                           double param6);

/** Switches the shunt resistor of a strain channel on or off.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board.
 * @param enable non-zero: on; 0: off.
 * @return AXI_OK; AXI_E_NO_SHUNT; the codes above. */
AXI_API int AxiSetShuntResistor(int* taskHandle, int channel, unsigned char enable);

/** Thermocouple; reads give degrees.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param thermocoupleType the driver's type code (AXI_THERMOCOUPLE_TYPE_DEFAULT).
 * @param unusedFlag ignored.
 * @param filterType AXI_FILTER_NONE or a driver filter code.
 * @return AXI_OK; AXI_E_NO_THERMOCOUPLE, AXI_E_NO_FLOAT_DATA, AXI_E_NO_TEMPERATURE_STREAM;
 *   the codes above. */
AXI_API int AxiThermocoupleChannelSettings(int* taskHandle, int channel, int thermocoupleType,
                                           unsigned char unusedFlag, int filterType);

/** RTD (resistance temperature detector).
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param rtdType a driver RTD code; AXI_RTD_TYPE_CUSTOM_PARAMETER sends d4,
 *   AXI_RTD_TYPE_CUSTOM_COEFFICIENTS sends d4 and the coefficients d1..d3.
 * @param resistiveConfig the driver's wiring code.
 * @param d1, d2, d3 the coefficients A, B, C of a custom RTD.
 * @param d4 the custom parameter.
 * @param filterType AXI_FILTER_NONE or a driver filter code.
 * @return AXI_OK; AXI_E_NO_RTD, AXI_E_NO_FLOAT_DATA; the codes above. */
AXI_API int AxiRtdChannelSettings(int* taskHandle, int channel, int rtdType, int resistiveConfig,
                                  double d1, double d2, double d3, double d4, int filterType);

/** Thermistor.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param t1, t2, t3 the coefficients A, B, C.
 * @param resistiveConfig the driver's wiring code.
 * @param filterType AXI_FILTER_NONE or a driver filter code.
 * @return AXI_OK; AXI_E_NO_THERMISTOR, AXI_E_NO_FLOAT_DATA; the codes above. */
AXI_API int AxiThermistorChannelSettings(int* taskHandle, int channel, double t1, double t2,
                                         double t3, int resistiveConfig, int filterType);

/** Resistance, measured with the internal current source.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param excitationCurrent the source's current, passed to the driver unchanged.
 * @param resistiveConfig the driver's wiring code.
 * @return AXI_OK; AXI_E_NO_RESISTANCE, AXI_E_NO_FLOAT_DATA, AXI_E_NO_INTERNAL_CURRENT_SOURCE;
 *   the codes above. */
AXI_API int AxiResistanceChannelSettings(int* taskHandle, int channel, double excitationCurrent,
                                         int resistiveConfig);

/** Current.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param unused ignored.
 * @return AXI_OK; AXI_E_NO_CURRENT, AXI_E_NO_FLOAT_DATA; the codes above. */
AXI_API int AxiCurrentChannelSettings(int* taskHandle, int channel, double unused);

/** Bridge measurement with the driver's bridge configuration code.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it must be selected.
 * @param bridgeConfig the driver's bridge configuration code.
 * @param unused ignored.
 * @return AXI_OK; AXI_E_NO_BRIDGE, AXI_E_NO_FLOAT_DATA; the codes above. */
AXI_API int AxiBridgeConfigChannelSettings(int* taskHandle, int channel, int bridgeConfig,
                                           double unused);

/** Switches the termination resistor of a channel on or off.
 * @param[in] taskHandle the task.
 * @param channel the channel's number on the board; it need not be selected.
 * @param enable non-zero: on; 0: off.
 * @return AXI_OK; the codes above. */
AXI_API int AxiSetTerminationResistor(int* taskHandle, int channel, unsigned char enable);

/** @} */

/* ---- TEDS ---- */
/** @addtogroup sensors
 * @{ */

/** Fills basicInfo and the strain record from a sensor's TEDS. The records are left
 * unchanged on failure.
 * @param[in] taskHandle the task (useTask non-zero); may be null when useTask is 0.
 * @param[out] basicInfo receives the identification part.
 * @param[out] strainInfo receives the strain-gauge data.
 * @param source with useTask 0, an opaque value the driver defines and decodes (the
 *   simulated driver takes a TEDS serial number).
 * @param channel with useTask, the channel of the task's analog input whose TEDS the driver
 *   reads (it need not be selected; another task kind gives AXI_E_NOT_IMPLEMENTED).
 * @param useTask non-zero: read through the task; 0: decode source, no task is used.
 * @return AXI_OK; AXI_E_INVALID_TASK (useTask set); AXI_E_INVALID_RESULT_POINTER (null
 *   record); driver codes. */
AXI_API int AxiGetTedsStrainInfo(int* taskHandle, TedsBasicInfo* basicInfo,
                                 TedsStrainInfo* strainInfo, uint64_t source, int channel,
                                 unsigned char useTask);

/** As AxiGetTedsStrainInfo, for a bridge sensor's record.
 * @param[in] taskHandle the task (useTask non-zero); may be null when useTask is 0.
 * @param[out] basicInfo receives the identification part.
 * @param[out] bridgeInfo receives the bridge-sensor data.
 * @param source, channel, useTask as AxiGetTedsStrainInfo.
 * @return AXI_OK; AXI_E_INVALID_TASK (useTask set); AXI_E_INVALID_RESULT_POINTER (null
 *   record); driver codes. */
AXI_API int AxiGetTedsBridgeSensorInfo(int* taskHandle, TedsBasicInfo* basicInfo,
                                       TedsBridgeSensorInfo* bridgeInfo, uint64_t source,
                                       int channel, unsigned char useTask);

/** @} */

/* ---- Board queries ---- */
/** @addtogroup tasks
 * @{ */

/** Fills four host buffers of AXI_TEXT_SIZE characters with the task's board texts.
 * @param[in] taskHandle the task.
 * @param[out] secondBoardText receives a second board text.
 * @param[out] boardName receives the board's name.
 * @param[out] boardModel receives its model.
 * @param[out] boardText receives its description.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER (a null buffer); AXI_E_BOARD_NOT_OPEN; driver
 *   codes. */
AXI_API int AxiBoardProperties(int* taskHandle, char* secondBoardText, char* boardName,
                               char* boardModel, char* boardText);

/** Writes the serial number of the task's board.
 * @param[in] taskHandle the task.
 * @param[out] serialNumber receives the serial number.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; driver codes. */
AXI_API int AxiBoardSerialNumber(int* taskHandle, int* serialNumber);

/** The installed boards: their number and, by index, their names. Needs no task.
 * @param[out] boardCount receives the number of installed boards.
 * @param index AXI_INDEX_COUNT_ONLY, or 1..count for that board's name.
 * @param[out] boardName a host buffer of AXI_TEXT_SIZE characters that receives the name;
 *   may be null for index AXI_INDEX_COUNT_ONLY.
 * @return AXI_OK; AXI_E_INVALID_RESULT_POINTER; AXI_E_LAST_ERROR (index past the count,
 *   nothing written); AXI_E_STRING_ERROR (a name too long); driver codes. */
AXI_API int AxiGetBoardNames(int* boardCount, int index, char* boardName);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* AXI_AXI_H */
