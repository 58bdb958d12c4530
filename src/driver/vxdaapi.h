/* Declarations of the board driver library (vxdaapi64) as this library calls it.
 *
 * Every operation returns 0 on success or a driver code 1..999. Board, subsystem,
 * buffer and simultaneous-start list handles are opaque 64-bit values; 0 is never a
 * valid handle.
 *
 * Notifications: the driver posts messages VX_MSG_* to the target registered with
 * vxDaSetNotificationWindow. On Windows the target is a window handle (HWND) and the
 * driver posts with PostMessage. Elsewhere it is a pointer to a VxNotifyTarget whose
 * post function the driver calls from its own threads.
 */
#ifndef VXDAAPI_H
#define VXDAAPI_H

#include <stdint.h>

#ifdef _WIN32
#ifdef VXDAAPI_BUILDING
/* The driver's own build defines VXDAAPI_BUILDING, so the same declarations export the functions
   there and import them in every other Windows build that includes this header. */
#define VXDAAPI __declspec(dllexport)
#else
#define VXDAAPI __declspec(dllimport)
#endif
#else
/* Default visibility keeps the entry points exported even when the library is compiled with hidden
   visibility as its default. */
#define VXDAAPI __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* All four handle types are the same integer to the compiler, so a list or buffer handle passed
   where a subsystem handle is due compiles silently. The parameter names are the only guide. */
typedef uint64_t VxBoardHandle;
typedef uint64_t VxSubsystemHandle;
typedef uint64_t VxBufferHandle;
typedef uint64_t VxListHandle;

/* Notification target: HWND on Windows, VxNotifyTarget* elsewhere. */
typedef void* VxNotifyHandle;

/* Declared ahead of the struct so that the type can appear in the signature of its own member,
   which C needs as well as C++. */
typedef struct VxNotifyTarget VxNotifyTarget;
struct VxNotifyTarget {
  /* The target comes back as the first argument, so a receiver can place this struct at the start
     of a larger object and reach its own state from the pointer. wParam carries the subsystem
     handle and lParam the value given to vxDaSetNotificationWindow. */
  void (*post)(VxNotifyTarget* target, unsigned msg, uint64_t wParam, int64_t lParam);
};

/* Callbacks. Each returns non-zero to continue the enumeration, 0 to end it. */
typedef int (*VxBoardEnumProc)(const char* boardName, int64_t userValue);
/* The type is one of the VX_SS_* codes and the element tells subsystems of the same type apart.
   The same pair goes to vxDaGetDASS to obtain a handle. */
typedef int (*VxSubsystemEnumProc)(int type, int element, int64_t userValue);
/* What the pair means depends on the capability asked for. A range arrives as minimum then maximum
   volts, so -10 to 10 V is (-10, 10), while a gain arrives as (gain, 0). */
typedef int (*VxCapValueEnumProc)(double first, double second, int64_t userValue);

/* 32-byte record filled by vxDaGetBoardInfo (not used by the library). */
typedef struct VxBoardInfo {
  /* Eight words of four bytes give the 32 bytes of the record. Changing the count changes how much
     room a caller reserves for the driver to fill. */
  uint32_t words[8];
} VxBoardInfo;

/* Decoded TEDS records; the byte layout is fixed (see the TEDS copy code). */
#define VX_TEDS_STRAIN_RECORD_SIZE 112
#define VX_TEDS_BRIDGE_RECORD_SIZE 96
/* An array of bytes has no padding and an alignment of 1, so the struct is exactly 112 bytes.
   Wider values inside it should be copied out with memcpy, not read through a cast pointer. */
typedef struct VxTedsStrainRecord {
  unsigned char bytes[VX_TEDS_STRAIN_RECORD_SIZE];
} VxTedsStrainRecord;
typedef struct VxTedsBridgeRecord {
  unsigned char bytes[VX_TEDS_BRIDGE_RECORD_SIZE];
} VxTedsBridgeRecord;

/* ---- Constants ---------------------------------------------------------------- */

/* Driver result codes (the simulated driver's own; texts from vxDaGetErrorText). */
enum {
  /* Success being zero lets callers test and keep the code in one step, as in "if (const int
     failed = call) return", which the board queries use. */
  VX_OK = 0,
  VXE_GENERAL = 1,
  VXE_BOARD_NOT_FOUND = 2,
  VXE_INVALID_HANDLE = 3,
  VXE_INVALID_ARGUMENT = 4,
  VXE_NOT_SUPPORTED = 5,
  VXE_BUSY = 6,
  VXE_NO_MEMORY = 7,
  VXE_BUFFER_NOT_OWNED = 8,
  VXE_NO_BUFFER = 9,
  VXE_NO_NOTIFY_TARGET = 10,
  VXE_BAD_CHANNEL = 11,
  VXE_LIST_TOO_LONG = 12,
  VXE_NOT_CONFIGURED = 13,
  /* A run can end by itself just before the caller stops it, so this code from a stop means the
     wanted state is already reached. */
  VXE_ALREADY_STOPPED = 28, /* tolerated from stop and abort */
  VXE_NO_VALUE = 36         /* no value available for a query */
};

/* Driver subsystem types. */
enum { VX_SS_AI = 0, VX_SS_AO = 1, VX_SS_DIN = 2, VX_SS_DOUT = 3, VX_SS_CT = 5 };

/* Notification messages. 1129 and 1133 to 1137 have no role here and keep their numbers
 * as names: the library only traces them (1135, like 1132 and 1138, carries the
 * subsystem handle in wParam; the others carry the task in lParam). */
enum {
  VX_MSG_TRIGGER_ERROR = 1124,
  VX_MSG_UNDERFLOW_ERROR = 1125,
  VX_MSG_OVERFLOW_ERROR = 1126,
  VX_MSG_BUFFER_DONE = 1127,
  VX_MSG_QUEUE_DONE = 1128,
  VX_MSG_1129 = 1129,
  VX_MSG_QUEUE_STOPPED = 1130,
  VX_MSG_DEVICE_ERROR = 1131,
  VX_MSG_MEASURE_DONE = 1132,
  VX_MSG_1133 = 1133,
  VX_MSG_1134 = 1134,
  VX_MSG_1135 = 1135,
  VX_MSG_1136 = 1136,
  VX_MSG_1137 = 1137,
  VX_MSG_IO_COMPLETE = 1138,
  /* FIRST and LAST bound the messages for range checks and repeat the values of two real messages.
     A switch that names both VX_MSG_FIRST and VX_MSG_TRIGGER_ERROR does not compile. With these
     bounds, msg - VX_MSG_FIRST runs from 0 to 14. */
  VX_MSG_FIRST = 1124,
  VX_MSG_LAST = 1138
};

/* Run state reported by vxDaGetRunState. */
enum { VX_RUNSTATE_IDLE = 0, VX_RUNSTATE_RUNNING = 1 };

/* Input configuration for vxDaSetChannelType. */
enum { VX_INPUT_SINGLE_ENDED = 100, VX_INPUT_DIFFERENTIAL = 101 };

/* Data encodings. */
enum { VX_ENCODING_BINARY = 200, VX_ENCODING_TWOS_COMPLEMENT = 201 };

/* Trigger codes. */
enum {
  /* The codes are not consecutive: the two external edges are 301 and 306, and the threshold codes
     start at 1200. Compare against the names and do not compute one polarity from the other. */
  VX_TRIG_SOFTWARE = 300,
  VX_TRIG_EXTERNAL_POSITIVE = 301,
  VX_TRIG_EXTERNAL_NEGATIVE = 306,
  VX_TRIG_THRESHOLD_POSITIVE = 1200,
  VX_TRIG_THRESHOLD_NEGATIVE = 1201
};

/* Clock sources. */
enum { VX_CLOCK_INTERNAL = 400, VX_CLOCK_EXTERNAL = 401 };

/* Gate types. */
enum {
  VX_GATE_NONE = 500,
  VX_GATE_HIGH_LEVEL = 501,
  VX_GATE_LOW_LEVEL = 502,
  VX_GATE_HIGH_EDGE = 503,
  VX_GATE_LOW_EDGE = 504
};

/* Counter modes. */
enum {
  VX_CTR_COUNT = 700,
  VX_CTR_RATE = 701,
  VX_CTR_ONE_SHOT = 702,
  VX_CTR_ONE_SHOT_REPEAT = 703,
  VX_CTR_UP_DOWN = 704,
  VX_CTR_MEASURE = 705,
  VX_CTR_CONT_MEASURE = 706
};

/* Measurement edges. */
enum {
  VX_EDGE_GATE_RISING = 750,
  VX_EDGE_GATE_FALLING = 751,
  VX_EDGE_CLOCK_RISING = 752,
  VX_EDGE_CLOCK_FALLING = 753
};

/* Data flow. */
enum { VX_DATAFLOW_CONTINUOUS = 800, VX_DATAFLOW_SINGLE_VALUE = 801 };

/* Wrap modes. */
enum { VX_WRAP_NONE = 1000, VX_WRAP_MULTIPLE = 1002 };

/* Buffer queues for vxDaGetQueueSize. */
enum { VX_QUEUE_READY = 1100, VX_QUEUE_DONE = 1101, VX_QUEUE_INPROCESS = 1102 };

/* Retrigger modes. */
enum { VX_RETRIG_INTERNAL = 1300, VX_RETRIG_EXTERNAL = 1301, VX_RETRIG_SOURCE = 1302 };

/* Capabilities named by the library (others are used by number). */
enum {
  /* These numbers are passed as the capability argument of the capability queries below. The gaps
     between them are other capabilities, so a new name must take the driver's number and not the
     next free one. */
  VX_CAP_CHANNEL_LIST_SIZE = 2,
  VX_CAP_SINGLE_ENDED = 12,
  VX_CAP_DIFFERENTIAL = 13,
  VX_CAP_CHANNEL_LIST_GAIN = 32,
  VX_CAP_CONTINUOUS = 35,
  VX_CAP_SINGLE_VALUE = 36,
  VX_CAP_NOTIFICATIONS = 40,
  VX_CAP_CHANNEL_LIST_FLAG = 49,
  VX_CAP_SIMULTANEOUS_START = 51,
  VX_CAP_BUFFERING = 91,
  VX_CAP_MEASURE_EDGES = 96,
  VX_CAP_QUADRATURE = 101,
  VX_CAP_THRESHOLD_CHANNELS = 105,
  VX_CAP_FLOAT_DATA = 116,
  VX_CAP_SYNC_MODE = 124,
  VX_CAP_CHANNEL_TYPE = 143
};

/* ---- Boards and handles ------------------------------------------------------- */
VXDAAPI int vxDaEnumBoards(VxBoardEnumProc proc, int64_t userValue);
/* The name is the one an enumeration reports. The handle counts as a live object of the driver
   until vxDaCloseBoard gives it back. */
VXDAAPI int vxDaOpenBoard(const char* boardName, VxBoardHandle* board);
VXDAAPI int vxDaCloseBoard(VxBoardHandle board);
/* Yields a handle for one subsystem of an open board. It is separate from the board handle and has
   its own release call, vxDaReleaseDASS. */
VXDAAPI int vxDaGetDASS(VxBoardHandle board, int type, int element, VxSubsystemHandle* subsystem);
VXDAAPI int vxDaReleaseDASS(VxSubsystemHandle subsystem);
VXDAAPI int vxDaEnumSubsystems(VxBoardHandle board, VxSubsystemEnumProc proc, int64_t userValue);
/* The capacity is in bytes. AxiBoardProperties writes a zero into the last byte afterwards, so it
   does not depend on the driver ending a text that fills the buffer. */
VXDAAPI int vxDaGetBoardText(VxBoardHandle board, char* text, unsigned capacity);
VXDAAPI int vxDaGetBoardSerialNumber(VxBoardHandle board, uint32_t* vendorId, uint32_t* deviceId,
                                     uint32_t* productId, uint32_t* busNumber, uint32_t* slotNumber,
                                     uint32_t* serialNumber, uint32_t* firmwareVersion);
/* Takes the board's name and not its handle, so a caller that works with handles must have kept
   the name. The one capacity applies to both text buffers, which therefore need at least that size
   each. */
VXDAAPI int vxDaGetBoardInfo(const char* boardName, char* model, char* secondText,
                             unsigned capacity, VxBoardInfo* info);

/* ---- Texts and capabilities --------------------------------------------------- */
VXDAAPI int vxDaGetErrorText(int code, char* text, unsigned capacity);
/* For capabilities that are a single integer, such as a channel count. Use vxDaGetCapabilityValue
   for a double and vxDaEnumCapabilityValues for a list of pairs. */
VXDAAPI int vxDaGetCapability(VxSubsystemHandle ss, int capability, int* value);
VXDAAPI int vxDaGetCapabilityValue(VxSubsystemHandle ss, int capability, double* value);
VXDAAPI int vxDaEnumCapabilityValues(VxSubsystemHandle ss, int capability, VxCapValueEnumProc proc,
                                     int64_t userValue);

/* ---- Run control -------------------------------------------------------------- */
VXDAAPI int vxDaConfig(VxSubsystemHandle ss);
VXDAAPI int vxDaStart(VxSubsystemHandle ss);
VXDAAPI int vxDaStop(VxSubsystemHandle ss);
/* On a clocked run the buffer in progress goes to the done queue, so the caller still gets it back
   through vxDaGetBuffer. */
VXDAAPI int vxDaAbort(VxSubsystemHandle ss);
VXDAAPI int vxDaGetRunState(VxSubsystemHandle ss, int* runState);
VXDAAPI int vxDaResetSubsystem(VxSubsystemHandle ss);

/* ---- Channel list, range, encoding -------------------------------------------- */
VXDAAPI int vxDaSetChannelListSize(VxSubsystemHandle ss, unsigned size);
/* The position is the place in the list and the channel is what is sampled there; the two numbers
   need not match. Gains and flags are also set by position, not by channel. */
VXDAAPI int vxDaSetChannelListEntry(VxSubsystemHandle ss, unsigned position, int channel);
VXDAAPI int vxDaSetChannelListGain(VxSubsystemHandle ss, unsigned position, double gain);
VXDAAPI int vxDaGetChannelListGain(VxSubsystemHandle ss, unsigned position, double* gain);
VXDAAPI int vxDaSetChannelListFlag(VxSubsystemHandle ss, unsigned position, int flag);
/* The maximum comes first, the reverse of the order in which ranges are enumerated. For -10 to 10
   V the call is (ss, 10.0, -10.0). */
VXDAAPI int vxDaSetRange(VxSubsystemHandle ss, double maxVolts, double minVolts);
VXDAAPI int vxDaGetRange(VxSubsystemHandle ss, double* maxVolts, double* minVolts);
VXDAAPI int vxDaGetResolution(VxSubsystemHandle ss, int* bits);
/* Needed with the resolution and the range to turn codes into volts. On a 16-bit subsystem
   spanning -10 to 10 V, 0 V is code 32768 in binary encoding and code 0 in two's complement. */
VXDAAPI int vxDaGetEncoding(VxSubsystemHandle ss, int* encoding);
VXDAAPI int vxDaSetChannelType(VxSubsystemHandle ss, int inputConfiguration);

/* ---- Clock and data flow ------------------------------------------------------ */
VXDAAPI int vxDaSetClockSource(VxSubsystemHandle ss, int source);
VXDAAPI int vxDaGetClockSource(VxSubsystemHandle ss, int* source);
/* The request has no output for the rate that results, so a caller that needs the rate in use
   reads it back with vxDaGetClockFrequency. */
VXDAAPI int vxDaSetClockFrequency(VxSubsystemHandle ss, double hertz);
VXDAAPI int vxDaGetClockFrequency(VxSubsystemHandle ss, double* hertz);
VXDAAPI int vxDaSetExternalClockDivider(VxSubsystemHandle ss, unsigned divider);
VXDAAPI int vxDaGetExternalClockDivider(VxSubsystemHandle ss, unsigned* divider);
VXDAAPI int vxDaSetSyncMode(VxSubsystemHandle ss, unsigned mode);
VXDAAPI int vxDaSetDataFlow(VxSubsystemHandle ss, int flow);
VXDAAPI int vxDaGetDataFlow(VxSubsystemHandle ss, int* flow);

/* ---- Buffers and notifications ------------------------------------------------ */
VXDAAPI int vxDaSetNotificationWindow(VxSubsystemHandle ss, VxNotifyHandle target, int64_t lParam);
VXDAAPI int vxDaSetWrapMode(VxSubsystemHandle ss, int mode);
/* Ownership passes to the driver here. The caller must not free or refill the buffer until
   vxDaGetBuffer returns it. */
VXDAAPI int vxDaPutBuffer(VxSubsystemHandle ss, VxBufferHandle buffer);
VXDAAPI int vxDaGetBuffer(VxSubsystemHandle ss, VxBufferHandle* buffer);
VXDAAPI int vxDaFlushBuffers(VxSubsystemHandle ss);
/* The queue argument is one of the VX_QUEUE_* codes, so ready, finished and in-process buffers are
   counted by separate calls. */
VXDAAPI int vxDaGetQueueSize(VxSubsystemHandle ss, int queue, int* size);

/* ---- Single values ------------------------------------------------------------ */
VXDAAPI int vxDaGetSingleValue(VxSubsystemHandle ss, int32_t* value, int channel, double gain);
/* Takes a raw code and not volts. The caller converts first, using the encoding, resolution and
   range of the subsystem. */
VXDAAPI int vxDaPutSingleValue(VxSubsystemHandle ss, int32_t value, int channel, double gain);
VXDAAPI int vxDaGetSingleFloatValue(VxSubsystemHandle ss, float* value, int channel, double gain);

/* ---- Triggers ----------------------------------------------------------------- */
VXDAAPI int vxDaSetTrigger(VxSubsystemHandle ss, unsigned trigger);
VXDAAPI int vxDaGetTrigger(VxSubsystemHandle ss, unsigned* trigger);
VXDAAPI int vxDaSetSecondaryTrigger(VxSubsystemHandle ss, unsigned value);
VXDAAPI int vxDaGetSecondaryTrigger(VxSubsystemHandle ss, unsigned* value);
VXDAAPI int vxDaSetReferenceTrigger(VxSubsystemHandle ss, unsigned trigger);
VXDAAPI int vxDaSetThresholdChannel(VxSubsystemHandle ss, int channel);
/* The level is in volts, not in codes, and belongs with the channel set by
   vxDaSetThresholdChannel. The reference trigger has its own channel and level, so setting this
   pair does not describe that one. */
VXDAAPI int vxDaSetThresholdLevel(VxSubsystemHandle ss, double volts);
VXDAAPI int vxDaSetReferenceThresholdChannel(VxSubsystemHandle ss, int channel);
VXDAAPI int vxDaSetReferenceThresholdLevel(VxSubsystemHandle ss, double volts);
VXDAAPI int vxDaSetPostTriggerScanCount(VxSubsystemHandle ss, unsigned count);
VXDAAPI int vxDaSetTriggeredScanEnable(VxSubsystemHandle ss, int enable);
VXDAAPI int vxDaSetTriggeredScanCount(VxSubsystemHandle ss, unsigned count);
VXDAAPI int vxDaSetRetriggerMode(VxSubsystemHandle ss, int mode);
VXDAAPI int vxDaSetRetriggerSource(VxSubsystemHandle ss, int source);
VXDAAPI int vxDaSetRetriggerFrequency(VxSubsystemHandle ss, double hertz);

/* ---- Sensor settings and conversions ------------------------------------------ */
VXDAAPI int vxDaSetChannelMeasurementType(VxSubsystemHandle ss, int channel, int type);
VXDAAPI int vxDaSetThermocoupleType(VxSubsystemHandle ss, int channel, int type);
VXDAAPI int vxDaSetChannelCurrentSource(VxSubsystemHandle ss, int channel, int source);
VXDAAPI int vxDaSetChannelOption(VxSubsystemHandle ss, int channel, int option);
VXDAAPI int vxDaSetExcitationSource(VxSubsystemHandle ss, int source);
/* Excitation voltage, its source and the filter type take no channel and so apply to the
   subsystem, while the neighbouring sensor settings are made channel by channel. */
VXDAAPI int vxDaSetExcitationVoltage(VxSubsystemHandle ss, double volts);
VXDAAPI int vxDaSetStrainBridgeConfig(VxSubsystemHandle ss, int channel, int config);
VXDAAPI int vxDaSetShuntResistor(VxSubsystemHandle ss, int channel, int enable);
VXDAAPI int vxDaSetDataFilterType(VxSubsystemHandle ss, int filterType);
VXDAAPI int vxDaSetRtdType(VxSubsystemHandle ss, int channel, int type);
VXDAAPI int vxDaSetRtdCustomParam(VxSubsystemHandle ss, int channel, double value);
/* Each coefficient is a separate call with its own result code, so a caller setting a custom
   sensor has to check all of them. */
VXDAAPI int vxDaSetRtdCoefficientA(VxSubsystemHandle ss, int channel, double value);
VXDAAPI int vxDaSetRtdCoefficientB(VxSubsystemHandle ss, int channel, double value);
VXDAAPI int vxDaSetRtdCoefficientC(VxSubsystemHandle ss, int channel, double value);
VXDAAPI int vxDaSetResistiveSensorConfig(VxSubsystemHandle ss, int channel, int config);
VXDAAPI int vxDaSetThermistorCoefficientA(VxSubsystemHandle ss, int channel, double value);
VXDAAPI int vxDaSetThermistorCoefficientB(VxSubsystemHandle ss, int channel, double value);
VXDAAPI int vxDaSetThermistorCoefficientC(VxSubsystemHandle ss, int channel, double value);
VXDAAPI int vxDaSetChannelExcitationCurrent(VxSubsystemHandle ss, int channel, double amps);
VXDAAPI int vxDaSetBridgeConfiguration(VxSubsystemHandle ss, int channel, int config);
VXDAAPI int vxDaSetTerminationResistor(VxSubsystemHandle ss, int channel, int enable);
/* Strain from bridge output volts. */
VXDAAPI int vxDaConvertVoltsToStrain(int bridgeConfig, double gageFactor, double volts,
                                     double excitationVolts, double poissonRatio,
                                     double gageResistance, double leadResistance,
                                     double offsetVolts, double shuntCalibration, double* strain);
/* Engineering units of a bridge sensor from its output volts. */
VXDAAPI int vxDaConvertVoltsToBridgeUnits(double fullScale, double volts, double excitationVolts,
                                          double sensitivity, double offsetVolts,
                                          double zeroBalance, double ratedOutput,
                                          double calibration, double* units);

/* ---- TEDS --------------------------------------------------------------------- */
VXDAAPI int vxDaGetTedsStrain(VxSubsystemHandle ss, int channel, VxTedsStrainRecord* record);
VXDAAPI int vxDaGetTedsBridgeSensor(VxSubsystemHandle ss, int channel, VxTedsBridgeRecord* record);
/* Works from the given source alone, without a subsystem handle, and fills the same record type as
   vxDaGetTedsStrain, so one reader can serve both. */
VXDAAPI int vxDaDecodeTedsStrain(uint64_t source, VxTedsStrainRecord* record);
VXDAAPI int vxDaDecodeTedsBridgeSensor(uint64_t source, VxTedsBridgeRecord* record);

/* ---- Counters and quadrature decoders ----------------------------------------- */
VXDAAPI int vxDaSetCounterMode(VxSubsystemHandle ss, int mode);
VXDAAPI int vxDaSetGateType(VxSubsystemHandle ss, int gateType);
VXDAAPI int vxDaSetPulseType(VxSubsystemHandle ss, unsigned pulseType);
/* The width is a percentage and not a fraction: half is 50.0, not 0.5. */
VXDAAPI int vxDaSetPulseWidth(VxSubsystemHandle ss, double percent);
VXDAAPI int vxDaSetMeasureStartEdge(VxSubsystemHandle ss, unsigned edge);
VXDAAPI int vxDaSetMeasureStopEdge(VxSubsystemHandle ss, unsigned edge);
/* The count is unsigned, so values from 2147483648 upward stay positive, unlike the signed value
   of vxDaGetSingleValue. */
VXDAAPI int vxDaReadCounter(VxSubsystemHandle ss, uint32_t* count);
VXDAAPI int vxDaSetQuadDecoder(VxSubsystemHandle ss, unsigned prescale, int indexEnable,
                               unsigned scaleMode);

/* ---- Simultaneous start ------------------------------------------------------- */
VXDAAPI int vxDaCreateSimultaneousStartList(VxListHandle* list);
/* Called once for each subsystem after the list is created and before it is prestarted and
   started. */
VXDAAPI int vxDaAddSimultaneousStartSubsystem(VxListHandle list, VxSubsystemHandle ss);
VXDAAPI int vxDaPrestartSimultaneousStartList(VxListHandle list);
VXDAAPI int vxDaStartSimultaneousStartList(VxListHandle list);
/* The list is an object of its own in the driver and stays counted as live until this call,
   whatever its subsystems are doing. */
VXDAAPI int vxDaReleaseSimultaneousStartList(VxListHandle list);

#ifdef __cplusplus
}
#endif

#endif /* VXDAAPI_H */
