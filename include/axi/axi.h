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
  AXI_E_LAST_ERROR = 1093,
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

/* Input configuration for analog input. */
enum { AXI_INPUT_SINGLE_ENDED = 100, AXI_INPUT_DIFFERENTIAL = 101 };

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
