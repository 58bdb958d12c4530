/* axi: data-acquisition host library, public C interface.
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

/* Result codes: 0 success, 1..999 driver codes passed through unchanged,
 * 1000..1093 this library's own (texts from AxiGetErrorString). */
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

/* Subsystem types for AxiCreateTask. */
enum AxiSubsystemType {
  AXI_SS_ANALOG_INPUT = 0,
  AXI_SS_ANALOG_OUTPUT = 1,
  AXI_SS_DIGITAL_INPUT = 2,
  AXI_SS_DIGITAL_OUTPUT = 3,
  AXI_SS_QUADRATURE_DECODER = 4,
  AXI_SS_COUNTER_TIMER = 5
};

/* Input configuration for analog input (AxiCreateTask). Other subsystem types ignore it. */
enum AxiInputConfiguration { AXI_INPUT_SINGLE_ENDED = 100, AXI_INPUT_DIFFERENTIAL = 101 };

/* ---- Timing (AxiSetTiming) ---- */

/* Buffer modes. Finite: one buffer of samplesPerChannel scans, taken by the read that
 * starts the run. Continuous: bufferCount buffers circulating until the task is stopped.
 * Resend: the written output buffers are played again and again (analog output only;
 * analog input refuses it with AXI_E_RESEND_BUFFER_INVALID). */
enum AxiBufferMode {
  AXI_BUFFER_MODE_FINITE = 0,
  AXI_BUFFER_MODE_CONTINUOUS = 1,
  AXI_BUFFER_MODE_RESEND = 2
};

/* Clock modes. The two clocked modes load the channel list and run on the internal clock
 * (at the rate given) or an external one; single value reads and writes one value per
 * channel on request, without buffers. Single value is the mode of a new task. */
enum AxiClockMode {
  AXI_CLOCK_MODE_INTERNAL = 0,
  AXI_CLOCK_MODE_EXTERNAL = 1,
  AXI_CLOCK_MODE_SINGLE_VALUE = 2
};

/* Sync modes: an analog-input master's start and stop decide when its slaves' reads see a
 * running acquisition. */
enum AxiSyncMode { AXI_SYNC_MODE_NONE = 0, AXI_SYNC_MODE_MASTER = 1, AXI_SYNC_MODE_SLAVE = 2 };

/* ---- Triggering ---- */

/* Trigger types for AxiSetTrigger and AxiSetReferenceTrigger. External: an edge on the
 * external trigger input. Threshold: an analog input crossing a level (volts). Software:
 * the run begins at once when started (polarity is not examined). */
enum AxiTriggerType {
  AXI_TRIGGER_EXTERNAL = 0,
  AXI_TRIGGER_THRESHOLD = 1,
  AXI_TRIGGER_SOFTWARE = 2
};

/* Trigger polarities: positive fires on a rising edge or upward crossing, negative on a
 * falling edge or downward crossing. */
enum AxiTriggerPolarity { AXI_POLARITY_POSITIVE = 0, AXI_POLARITY_NEGATIVE = 1 };

/* Driver trigger codes: the trigger code AxiTriggerSettings sets and reads, and the
 * retrigger source of AxiSetTriggeredScan (software: retrigger at the retrigger frequency;
 * external positive: on each rising edge of the external trigger input). */
enum AxiTriggerSource {
  AXI_TRIGGER_SOURCE_SOFTWARE = 300,
  AXI_TRIGGER_SOURCE_EXTERNAL_POSITIVE = 301,
  AXI_TRIGGER_SOURCE_EXTERNAL_NEGATIVE = 306,
  AXI_TRIGGER_SOURCE_THRESHOLD_POSITIVE = 1200,
  AXI_TRIGGER_SOURCE_THRESHOLD_NEGATIVE = 1201
};

/* ---- Counter/timer and quadrature decoder ---- */

/* Gate selectors. Count and rate modes: the counter runs while the gate input is low or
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

/* The gate flag of AxiSubsystemSetCtrFreqMode and AxiSubsystemSetCtrPeriodMode: measure
 * between rising edges of the clock input or of the gate input. */
enum AxiMeasureInput { AXI_MEASURE_CLOCK_EDGES = 0, AXI_MEASURE_GATE_EDGES = 1 };

/* Measurement edges for AxiSubsystemSetCtrMeasureMode and AxiSubsystemSetCtrContMeasureMode.
 * Each needs its bit in AXI_CAP_MEASURE_EDGES (AXI_EDGE_MASK_...). */
enum AxiMeasureEdge {
  AXI_EDGE_GATE_RISING = 750,
  AXI_EDGE_GATE_FALLING = 751,
  AXI_EDGE_CLOCK_RISING = 752,
  AXI_EDGE_CLOCK_FALLING = 753
};
enum AxiMeasureEdgeMask {
  AXI_EDGE_MASK_GATE_RISING = 1,
  AXI_EDGE_MASK_GATE_FALLING = 2,
  AXI_EDGE_MASK_CLOCK_RISING = 4,
  AXI_EDGE_MASK_CLOCK_FALLING = 8
};

/* Pulse type of the one-shot modes: the driver's code, passed unchanged; 0 is the type a
 * new counter has. */
enum AxiPulseType { AXI_PULSE_TYPE_DEFAULT = 0 };

/* Quadrature decoder settings for AxiSubsystemSetQuadEncoder, passed to the driver
 * unchanged: the prescale (1: no prescaling), the driver's scale mode (0: the mode a new
 * decoder has) and the index flag (whether the index input resets the position). */
enum AxiQuadratureSetting {
  AXI_QUAD_PRESCALE_NONE = 1,
  AXI_QUAD_SCALE_MODE_DEFAULT = 0,
  AXI_QUAD_INDEX_OFF = 0,
  AXI_QUAD_INDEX_ON = 1
};

/* ---- Sensor channel settings (analog input) ---- */

/* Strain-gauge bridge configurations (AxiStrainChannelSettings refuses others with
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

/* Excitation sources of strain and bridge-sensor channels. */
enum AxiExcitationSource { AXI_EXCITATION_INTERNAL = 0, AXI_EXCITATION_EXTERNAL = 1 };

/* Thermocouple type every new channel of a thermocouple device gets; other types are the
 * driver's codes, passed unchanged. */
enum AxiThermocoupleType { AXI_THERMOCOUPLE_TYPE_DEFAULT = 1500 };

/* RTD types whose parameters AxiRtdChannelSettings sends: a custom RTD described by its
 * custom parameter (d4), and one described by coefficients A, B, C (d1..d3) and the custom
 * parameter (d4). Other types are the driver's codes, passed unchanged, without d1..d4. */
enum AxiRtdType { AXI_RTD_TYPE_CUSTOM_PARAMETER = 1609, AXI_RTD_TYPE_CUSTOM_COEFFICIENTS = 1614 };

/* Data filter: no filtering, accepted by every device; other filter types are the driver's
 * codes and need AXI_CAP_DATA_FILTERS. */
enum AxiFilterType { AXI_FILTER_NONE = 1700 };

/* The current source that resistance channels use. */
enum AxiCurrentSource { AXI_CURRENT_SOURCE_INTERNAL = 0 };

/* ---- Flags and indexes ---- */

/* AxiSubsystemStop: an orderly stop ends after the current buffer, an abort at once. */
enum AxiStopKind { AXI_STOP_ABORT = 0, AXI_STOP_ORDERLY = 1 };

/* The noWait flag of the 1D and 2D reads: wait up to the time-out for the values wanted,
 * or take only what has already arrived. */
enum AxiReadWait { AXI_READ_WAIT = 0, AXI_READ_NO_WAIT = 1 };

/* Index of AxiSubsystemProperties and AxiGetBoardNames: 0 asks for the count only,
 * 1..count for one item. */
enum { AXI_INDEX_COUNT_ONLY = 0 };

/* ---- Capabilities ----
 * Numbers the driver answers for a subsystem. AxiSubsystemProperties enumerates the values
 * of any of them (for example the threshold-trigger channels); AxiTriggerProperties and
 * AxiClockProperties report the ones named there. */
enum AxiCapability {
  AXI_CAP_CHANNEL_LIST_SIZE = 2,           /* largest channel-list size */
  AXI_CAP_TRIGGER_EXTERNAL_NEGATIVE = 9,   /* start trigger: external, negative */
  AXI_CAP_SINGLE_ENDED = 12,               /* single-ended inputs */
  AXI_CAP_DIFFERENTIAL = 13,               /* differential inputs */
  AXI_CAP_TRIGGER_SOFTWARE = 16,           /* start trigger: software */
  AXI_CAP_TRIGGER_EXTERNAL_POSITIVE = 17,  /* start trigger: external, positive */
  AXI_CAP_TRIGGER_THRESHOLD_POSITIVE = 18, /* start trigger: threshold, positive */
  AXI_CAP_TRIGGER_THRESHOLD_NEGATIVE = 19, /* start trigger: threshold, negative */
  AXI_CAP_TRIGGER_FLAG_21 = 21,            /* a trigger flag, reported as the driver answers */
  AXI_CAP_TRIGGERED_SCAN = 23,             /* triggered scan */
  AXI_CAP_CLOCK_FLAG_24 = 24,              /* clock flags, reported as the driver answers */
  AXI_CAP_CLOCK_FLAG_25 = 25,
  AXI_CAP_CHANNEL_LIST_GAINS = 32,       /* a gain per channel-list entry */
  AXI_CAP_CONTINUOUS = 35,               /* clocked (continuous) operation */
  AXI_CAP_SINGLE_VALUE = 36,             /* single-value operation */
  AXI_CAP_NOTIFICATIONS = 40,            /* buffer and run notifications */
  AXI_CAP_CHANNEL_LIST_FLAGS = 49,       /* a flag per channel-list entry */
  AXI_CAP_SIMULTANEOUS_START = 51,       /* simultaneous start */
  AXI_CAP_CLOCK_FREQUENCY_MAX = 61,      /* highest clock frequency, Hz (a double) */
  AXI_CAP_CLOCK_FREQUENCY_MIN = 62,      /* lowest clock frequency, Hz (a double) */
  AXI_CAP_CLOCK_DIVIDER_MAX = 65,        /* largest external clock divider (a double) */
  AXI_CAP_CLOCK_DIVIDER_MIN = 66,        /* smallest external clock divider (a double) */
  AXI_CAP_CLOCK_BASE = 67,               /* base clock frequency, Hz (a double) */
  AXI_CAP_RETRIGGER_INTERNAL = 86,       /* triggered scan retriggered at a frequency */
  AXI_CAP_RETRIGGER_EXTERNAL = 87,       /* triggered scan retriggered externally */
  AXI_CAP_TRIGGERED_SCAN_COUNT_MAX = 88, /* largest triggered-scan count */
  AXI_CAP_BUFFERING = 91,                /* driver buffers */
  AXI_CAP_RETRIGGER_SOURCE = 92,         /* any retrigger source */
  AXI_CAP_MEASURE_EDGES = 96,            /* measurement edges, a mask of AXI_EDGE_MASK_... */
  AXI_CAP_CLOCK_FLAG_99 = 99,            /* a clock flag, reported as the driver answers */
  AXI_CAP_QUADRATURE_DECODER = 101,      /* the counter/timer is a quadrature decoder */
  AXI_CAP_THRESHOLD_CHANNELS = 105,      /* channels that compare a threshold themselves */
  AXI_CAP_INTERNAL_CURRENT_SOURCE = 106,
  AXI_CAP_THERMOCOUPLE = 111,
  AXI_CAP_TEMPERATURE_STREAM = 112, /* temperature data in the stream */
  AXI_CAP_FLOAT_DATA = 116,         /* the device delivers floating-point values */
  AXI_CAP_TRIGGER_FLAG_119 = 119,   /* trigger flags, reported as the driver answers */
  AXI_CAP_TRIGGER_FLAG_120 = 120,
  AXI_CAP_RTD = 122,
  AXI_CAP_SYNC_MODE = 124,                   /* sync mode settable */
  AXI_CAP_DATA_FILTERS = 125,                /* data filter types other than AXI_FILTER_NONE */
  AXI_CAP_REFERENCE_EXTERNAL_POSITIVE = 129, /* reference trigger: external, positive */
  AXI_CAP_REFERENCE_EXTERNAL_NEGATIVE = 130,
  AXI_CAP_REFERENCE_THRESHOLD_POSITIVE = 131,
  AXI_CAP_REFERENCE_THRESHOLD_NEGATIVE = 132,
  AXI_CAP_POST_TRIGGER_COUNT = 133, /* post-trigger scan count */
  AXI_CAP_STRAIN = 134,
  AXI_CAP_INTERNAL_EXCITATION = 135,
  AXI_CAP_EXTERNAL_EXCITATION = 136,
  AXI_CAP_EXCITATION_VOLTAGE_MIN = 137,   /* lowest excitation voltage, volts (a double) */
  AXI_CAP_EXCITATION_VOLTAGE_MAX = 138,   /* highest excitation voltage, volts (a double) */
  AXI_CAP_CHANNEL_MEASUREMENT_TYPE = 143, /* a measurement type per channel */
  AXI_CAP_THERMISTOR = 144,
  AXI_CAP_CURRENT = 145,
  AXI_CAP_BRIDGE = 146,
  AXI_CAP_RESISTANCE = 147
};

/* Size of the text buffers the host passes to the board queries. */
#define AXI_TEXT_SIZE 64

/* TEDS host records (layouts fixed: byte offsets checked at build time). */
typedef struct TedsBasicInfo {
  int32_t manufacturerId; /* 0 */
  int32_t modelNumber;    /* 4 */
  int32_t versionNumber;  /* 8 */
  int32_t serialNumber;   /* 12 */
  char versionLetter;     /* 16 */
} TedsBasicInfo;          /* 20 bytes */

/* Strain-gauge data of a TEDS, in the order the library fills it. */
typedef struct TedsStrainInfo {
  double d0;      /* 0 */
  int32_t i0;     /* 8 */
  int32_t i1;     /* 12 */
  int32_t i2;     /* 16 */
  int32_t i3;     /* 20 */
  int32_t i4;     /* 24 */
  float f[13];    /* 28 .. 76 */
  char text[3];   /* 80 */
} TedsStrainInfo; /* 88 bytes */

/* Bridge-sensor data of a TEDS, in the order the library fills it. */
typedef struct TedsBridgeSensorInfo {
  double d0;            /* 0 */
  int32_t i[6];         /* 8 .. 28 */
  float f[8];           /* 32 .. 60 */
  char text[3];         /* 64 */
} TedsBridgeSensorInfo; /* 72 bytes */

/* ---- Task life and status ---- */
AXI_API int AxiCreateTask(int* taskHandle, const char* boardName, int subsystemType, int element,
                          int inputConfiguration);
AXI_API int AxiCloseTask(int* taskHandle);
AXI_API int AxiCheckStatus(int* taskHandle);
AXI_API const char* AxiGetErrorString(int* length, int code);

/* ---- Configuration ---- */
AXI_API int AxiSelectChannels(int* channelCount, int* taskHandle, const char* channels, int gain,
                              double rangeMin, double rangeMax);
AXI_API int AxiSelectRawFormat(int* taskHandle, unsigned char raw);
AXI_API int AxiSetTiming(double* actualRate, int* taskHandle, unsigned bufferMode,
                         unsigned samplesPerChannel, double rate, int clockMode, int bufferCount,
                         unsigned syncMode);
AXI_API int AxiSubsystemConfig(int* taskHandle);
AXI_API int AxiSubsystemSetChannelGain(int* taskHandle, int channel, double* gain);
AXI_API int AxiSubsystemSetChannelOption(int* taskHandle, unsigned channel, double addend,
                                         double multiplier, int currentSourceOption,
                                         int channelOption, unsigned char applyScaling,
                                         unsigned char applyDriverOptions);

/* ---- Triggering ---- */
AXI_API int AxiSetTrigger(int* taskHandle, int type, int polarity, double level);
AXI_API int AxiSetTriggerThresholdChannel(int* taskHandle, int channel);
AXI_API int AxiSetReferenceTrigger(int* taskHandle, int type, int polarity,
                                   unsigned postTriggerScans, double level, int thresholdChannel);
AXI_API int AxiSetTriggeredScan(int* taskHandle, unsigned char enable, unsigned unused,
                                unsigned scanCount, int retriggerSource, double retriggerFrequency);
AXI_API int AxiTriggerSettings(int* taskHandle, unsigned* triggerCode, unsigned* secondSetting,
                               unsigned char setTrigger, unsigned char setSecondSetting);
AXI_API int AxiTriggerProperties(int* taskHandle, unsigned char* cap21, unsigned char* cap9,
                                 unsigned char* cap19, unsigned char* cap17, unsigned char* cap18,
                                 unsigned char* cap16, unsigned char* cap120,
                                 unsigned char* cap119);

/* ---- Clock and properties ---- */
AXI_API int AxiClockSettings(int* taskHandle, double* frequency, unsigned* divider,
                             unsigned char* internalClock, unsigned char setFrequency,
                             unsigned char setDivider, unsigned char setSource);
AXI_API int AxiClockProperties(int* taskHandle, double* cap61, double* cap62, double* cap65,
                               double* cap66, double* cap67, unsigned char* cap24,
                               unsigned char* cap25, unsigned char* cap99);
AXI_API int AxiChannelListProperties(int* taskHandle, int* maxChannelListSize, int* channelCount);
AXI_API int AxiSubsystemProperties(int* taskHandle, int capability, int* count, int index,
                                   double* first, double* second);

/* ---- Reads ---- */
AXI_API int AxiReadDblDataPt(double* value, int* taskHandle, double timeout);
AXI_API int AxiReadU32DataPt(unsigned* value, int* taskHandle, double timeout);
AXI_API int AxiReadU16DataPt(unsigned short* value, int* taskHandle, double timeout);
AXI_API int AxiReadDblData1D(int* count, double* data, int* taskHandle, double timeout,
                             unsigned char noWait);
AXI_API int AxiReadU32Data1D(int* count, unsigned* data, int* taskHandle, double timeout,
                             unsigned char noWait);
AXI_API int AxiReadU16Data1D(int* count, unsigned short* data, int* taskHandle, double timeout,
                             unsigned char noWait);
AXI_API int AxiReadDblData2D(unsigned* arraySize, double* data, int* taskHandle,
                             unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                             unsigned char noWait);
AXI_API int AxiReadU32Data2D(unsigned* arraySize, unsigned* data, int* taskHandle,
                             unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                             unsigned char noWait);
AXI_API int AxiReadU16Data2D(unsigned* arraySize, unsigned short* data, int* taskHandle,
                             unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                             unsigned char noWait);

/* ---- Writes ---- */
AXI_API int AxiWriteDblDataPt(int* taskHandle, double timeout, const double* value);
AXI_API int AxiWriteU32DataPt(int* taskHandle, double timeout, const unsigned* value);
AXI_API int AxiWriteU16DataPt(int* taskHandle, double timeout, const unsigned short* value);
AXI_API int AxiWriteDblData1D(unsigned count, int* taskHandle, double timeout, const double* data,
                              int* queuedBuffers);
AXI_API int AxiWriteU32Data1D(unsigned count, int* taskHandle, double timeout, const unsigned* data,
                              int* queuedBuffers);
AXI_API int AxiWriteU16Data1D(unsigned count, int* taskHandle, double timeout,
                              const unsigned short* data, int* queuedBuffers);
AXI_API int AxiWriteDblData2D(unsigned totalCount, int* taskHandle, double timeout,
                              const double* data, unsigned channelCount, unsigned char start,
                              int* queuedBuffers);
AXI_API int AxiWriteU32Data2D(unsigned totalCount, int* taskHandle, double timeout,
                              const unsigned* data, unsigned channelCount, unsigned char start,
                              int* queuedBuffers);
AXI_API int AxiWriteU16Data2D(unsigned totalCount, int* taskHandle, double timeout,
                              const unsigned short* data, unsigned channelCount,
                              unsigned char start, int* queuedBuffers);

/* ---- Run control ---- */
AXI_API int AxiSubsystemStart(int* taskHandle);
AXI_API int AxiSubsystemStop(int* taskHandle, unsigned char orderly);
AXI_API int AxiSubsystemWaitUntilDone(int* taskHandle, double timeout);
AXI_API int AxiSimultaneousStart(const int* taskHandles, unsigned count);

/* ---- Counter/timer and quadrature decoder ---- */
AXI_API int AxiSubsystemSetCtrContMeasureMode(int* taskHandle, unsigned startEdge,
                                              unsigned endEdge);
AXI_API int AxiSubsystemSetCtrCountMode(int* taskHandle, int gateSelector);
AXI_API int AxiSubsystemSetCtrFreqMode(int* taskHandle, int gateFlag);
AXI_API int AxiSubsystemSetCtrOneShotMode(double* result, int* taskHandle, double pulseWidth,
                                          int gateSelector, unsigned pulseType);
AXI_API int AxiSubsystemSetCtrOneShotRepeatMode(double* result, int* taskHandle, double pulseWidth,
                                                int gateSelector, unsigned pulseType);
AXI_API int AxiSubsystemSetCtrPeriodMode(int* taskHandle, int gateFlag);
AXI_API int AxiSubsystemSetCtrRateMode(double* result, int* taskHandle, double frequency,
                                       double pulseWidth, int gateSelector);
AXI_API int AxiSubsystemSetCtrMeasureMode(int* taskHandle, unsigned startEdge, unsigned endEdge);
AXI_API int AxiSubsystemSetCtrUpDownMode(int* taskHandle);
AXI_API int AxiSubsystemSetQuadEncoder(int* taskHandle, unsigned firstSetting,
                                       unsigned secondSetting, unsigned char decoderFlag);

/* ---- Sensor channel settings (analog input) ---- */
AXI_API int AxiStrainChannelSettings(int* taskHandle, int channel, int bridgeConfig,
                                     int excitationSource, double excitationVoltage, double param1,
                                     double param2, double param3, double param4, double param5,
                                     double param6);
AXI_API int AxiBridgeSensorChannelSettings(int* taskHandle, int channel, int excitationSource,
                                           double excitationVoltage, double param1, double param2,
                                           double param3, double param4, double param5,
                                           double param6);
AXI_API int AxiSetShuntResistor(int* taskHandle, int channel, unsigned char enable);
AXI_API int AxiThermocoupleChannelSettings(int* taskHandle, int channel, int thermocoupleType,
                                           unsigned char unusedFlag, int filterType);
AXI_API int AxiRtdChannelSettings(int* taskHandle, int channel, int rtdType, int resistiveConfig,
                                  double d1, double d2, double d3, double d4, int filterType);
AXI_API int AxiThermistorChannelSettings(int* taskHandle, int channel, double t1, double t2,
                                         double t3, int resistiveConfig, int filterType);
AXI_API int AxiResistanceChannelSettings(int* taskHandle, int channel, double excitationCurrent,
                                         int resistiveConfig);
AXI_API int AxiCurrentChannelSettings(int* taskHandle, int channel, double unused);
AXI_API int AxiBridgeConfigChannelSettings(int* taskHandle, int channel, int bridgeConfig,
                                           double unused);
AXI_API int AxiSetTerminationResistor(int* taskHandle, int channel, unsigned char enable);

/* ---- TEDS ---- */
AXI_API int AxiGetTedsStrainInfo(int* taskHandle, TedsBasicInfo* basicInfo,
                                 TedsStrainInfo* strainInfo, uint64_t source, int channel,
                                 unsigned char useTask);
AXI_API int AxiGetTedsBridgeSensorInfo(int* taskHandle, TedsBasicInfo* basicInfo,
                                       TedsBridgeSensorInfo* bridgeInfo, uint64_t source,
                                       int channel, unsigned char useTask);

/* ---- Board queries ---- */
AXI_API int AxiBoardProperties(int* taskHandle, char* secondBoardText, char* boardName,
                               char* boardModel, char* boardText);
AXI_API int AxiBoardSerialNumber(int* taskHandle, int* serialNumber);
AXI_API int AxiGetBoardNames(int* boardCount, int index, char* boardName);

#ifdef __cplusplus
}
#endif

#endif /* AXI_AXI_H */
