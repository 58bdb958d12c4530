#include "interface/result_codes.h"

#include <cstring>

#include "axi/axi.h"
#include "interface/export_trace.h"
#include "vxdaapi.h"

namespace axi {
namespace {

// The header promises increasing order to callers of ResultTable, so a new row belongs at its
// numeric place; the search here compares row by row and does not depend on the order. If a code
// stood in two rows, the first would win. A new code below AXI_E_TIMEOUT_NOT_SUPPORTED needs its
// row, or AxiGetErrorString would ask the driver for its text.
constexpr ResultText kResultTexts[] = {
    {AXI_OK, "No Error"},
    {AXI_E_TIMEOUT_NOT_SUPPORTED, "Timeout not supported"},
    {AXI_E_SUBSYSTEM_NOT_OPEN, "Subsystem not open"},
    {AXI_E_BOARD_NOT_OPEN, "Board not open"},
    {AXI_E_NOT_IMPLEMENTED, "Not implemented"},
    {AXI_E_TIMEOUT, "Timeout"},
    {AXI_E_OVERRUN, "Overrun"},
    {AXI_E_UNDERRUN, "Underrun"},
    {AXI_E_FIFO_OVERFLOW, "Fifo overflow"},
    {AXI_E_FIFO_UNDERFLOW, "Fifo underflow"},
    {AXI_E_TRIGGER_ERROR, "Trigger error"},
    {AXI_E_DEVICE_ERROR, "Device error"},
    {AXI_E_UNKNOWN_DRIVER_ERROR, "Unknown Vexa error"},
    {AXI_E_INVALID_NUMBER_OF_POINTS, "Invalid number of points"},
    {AXI_E_RESEND_BUFFER_INVALID, "Resend buffer invalid"},
    {AXI_E_INVALID_NUMBER_OF_CHANNELS, "Invalid number of channels"},
    {AXI_E_INVALID_TRIGGER_TYPE, "Invalid trigger type"},
    {AXI_E_NO_TIMED_IO, "No timed IO for this subsystem"},
    {AXI_E_NO_SINGLE_ENDED, "No single ended support"},
    {AXI_E_NO_DIFFERENTIAL, "No differential support"},
    {AXI_E_DATA_QUEUE_OVERFLOW, "Data queue overflow"},
    {AXI_E_INVALID_TASK, "Invalid task"},
    {AXI_E_NO_MEMORY, "Dynamic memory allocation failure"},
    {AXI_E_OBJECT_NOT_FOUND, "Object not found in Object Manager"},
    {AXI_E_UNKNOWN, "Unknown error"},
    {AXI_E_BOARD_ALREADY_OPEN, "Board already open"},
    {AXI_E_SCRATCH_BUFFER_INVALID, "Temporary internal buffer not correct"},
    {AXI_E_INVALID_CONDITION, "Invalid condition"},
    {AXI_E_BUFFER_DONE_EXCEPTION, "Unknown exception in Buffer Done Handler"},
    {AXI_E_STRING_ERROR, "String error"},
    {AXI_E_INVALID_GAIN, "Invalid gain value"},
    {AXI_E_EVENT_CREATE_FAILED, "Failed to create an event"},
    {AXI_E_TASK_CREATE_FAILED, "Failed to create Task"},
    {AXI_E_NO_SINGLE_VALUE, "SingleValue mode not supported by subsystem"},
    {AXI_E_NO_BUFFERING, "Buffering not supported by subsystem"},
    {AXI_E_NO_CONTINUOUS_BUFFERING, "Continuous buffering not supported by subsystem"},
    {AXI_E_NO_CONTINUOUS_MODE, "Continuous mode not supported by subsystem"},
    {AXI_E_INVALID_SAMPLE_RATE, "Invalid Sample Rate value"},
    {AXI_E_INVALID_TIMEOUT, "Invalid Timeout value"},
    {AXI_E_INVALID_RESULT_POINTER, "Parameter provided for return value is invalid"},
    {AXI_E_INVALID_READ_BUFFER, "Data buffer for read operation is invalid"},
    {AXI_E_INVALID_WRITE_BUFFER, "Data buffer for write operation is invalid"},
    {AXI_E_NO_THRESHOLD_DAC, "Threshold DAC not available"},
    {AXI_E_INVALID_TRIGGER_SETTING, "Invalid trigger type, mode or polarity"},
    {AXI_E_CHANNEL_NOT_IN_LIST, "Analog Input channel is not in channel list"},
    {AXI_E_CHANNEL_NO_TRIGGER_MODE, "Analog Input Channel does not support trigger mode"},
    {AXI_E_SUBSYSTEM_ALREADY_OPEN, "A subsystem is already open and registered for this task"},
    {AXI_E_READ_BUFFER_TOO_SMALL, "Read buffer is too small for requested amount of data"},
    {AXI_E_NO_GATE_RISING_EDGE, "Gate Rising Edge measurement not supported"},
    {AXI_E_NO_GATE_FALLING_EDGE, "Gate Falling Edge measurement not supported"},
    {AXI_E_NO_CLOCK_RISING_EDGE, "Clock Rising Edge measurement not supported"},
    {AXI_E_NO_CLOCK_FALLING_EDGE, "Clock Falling Edge measurement not supported"},
    {AXI_E_NOT_QUADRATURE_DECODER, "This subsystem is not a quadrature decoder"},
    {AXI_E_TASK_LIST_INVALID, "There AxTask list is empty or invalid"},
    {AXI_E_SIMULTANEOUS_START_INITIALISED,
     "Simultaneous Start was previously initialized for this Task"},
    {AXI_E_SIMULTANEOUS_START_COUNT, "Number of tasks for Simultaneous Start is incorrect"},
    {AXI_E_NO_SIMULTANEOUS_START, "Simultaneous Start not supported on subsystem"},
    {AXI_E_LIST_ALREADY_EXISTS, "Attempting to create another list while one already exists"},
    {AXI_E_NO_INTERNAL_CLOCK, "No support for internal clock necessary for waveform generation"},
    {AXI_E_INVALID_CHANNEL_NUMBER, "Invalid subsystem channel number"},
    {AXI_E_INVALID_RANGE, "Invalid subsystem min/max range"},
    {AXI_E_INVALID_ENCODING, "Invalid subsystem data encoding"},
    {AXI_E_INVALID_RESOLUTION, "Invalid subsystem bit resolution"},
    {AXI_E_REGISTRY_READ_FAILED, "Failed to read the system registry"},
    {AXI_E_SAMPLES_WIDER_THAN_16_BITS, "Samples are wider than 16 bits per pixel"},
    {AXI_E_NO_STRAIN, "Strain measurement is not supported on this device"},
    {AXI_E_NO_INTERNAL_EXCITATION,
     "Internal strain excitation voltage not supported on this device"},
    {AXI_E_NO_EXTERNAL_EXCITATION,
     "External strain excitation voltage not supported on this device"},
    {AXI_E_EXCITATION_TOO_LOW, "The excitation voltage is too low"},
    {AXI_E_EXCITATION_TOO_HIGH, "The excitation voltage is too high"},
    {AXI_E_INVALID_BRIDGE_TYPE, "Invalid bridge type parameter specified"},
    {AXI_E_INVALID_SHUNT, "Invalid shunt parameter specified"},
    {AXI_E_NO_SHUNT, "Strain bridge shunt not supported"},
    {AXI_E_CHANNEL_NOT_STRAIN, "Channel(s) not initialized for strain use"},
    {AXI_E_NO_TRIGGERED_SCAN, "Triggered Scan mode is not supported on this device"},
    {AXI_E_TRIGGERED_SCAN_COUNT_TOO_LARGE, "The triggered scan count is too large for this device"},
    {AXI_E_NO_POST_TRIGGER_COUNT, "Post Trigger Scan Count is not supported on this device"},
    {AXI_E_TRIGGERED_SCAN_CONFIG,
     "The specified triggered scan configuration is not supported on this device"},
    {AXI_E_ABORTED, "The operation was aborted"},
    {AXI_E_NO_THERMOCOUPLE, "Thermocouples measurement is not supported on this device"},
    {AXI_E_NO_FLOAT_DATA, "Float data is not supported on this device"},
    {AXI_E_NO_INTERLEAVED_CJC, "Interleaved CJC data is not supported on this device"},
    {AXI_E_NO_TEMPERATURE_STREAM, "Temperature data in stream is not supported on this device"},
    {AXI_E_NO_DATA_FILTER, "Data filter type specified is not supported on this device"},
    {AXI_E_NO_RTD, "RTD measurement is not supported on this device"},
    {AXI_E_NO_THERMISTOR, "Thermistor measurement is not supported on this device"},
    {AXI_E_NO_RESISTANCE, "Resistance measurement is not supported on this device"},
    {AXI_E_NO_CURRENT, "Current measurement is not supported on this device"},
    {AXI_E_NO_BRIDGE, "Bridge measurement is not supported on this device"},
    {AXI_E_NO_INTERNAL_CURRENT_SOURCE,
     "Internal current source is necessary and not supported on this device"},
    {AXI_E_SYNC_GROUP_NOT_DEFINED,
     "SyncGroupID was not defined or not found in gSync[]. See SetTiming()"},
    {AXI_E_LAST_ERROR, "Last error"},
};

// Codes above the table, and the few unused ones inside the library's range.
constexpr const char kUnknownCodeText[] = "Unknown error!";
// Counts the terminator as well, so at most 99 characters of driver text are kept.
constexpr unsigned kDriverTextCapacity = 100;

}  // namespace

// The row count is computed from the array, so adding a row needs no other change. A null size is
// allowed for callers that want only the pointer, which refers to constant static storage and must
// not be freed.
const ResultText* ResultTable(int* size) {
  if (size != nullptr) *size = static_cast<int>(sizeof(kResultTexts) / sizeof(kResultTexts[0]));
  return kResultTexts;
}

// Null is an ordinary answer here, not a failure: AxiGetErrorString uses it to decide between the
// driver's text and the general one.
const char* FixedResultText(int code) {
  for (const ResultText& row : kResultTexts) {
    if (row.code == code) return row.text;
  }
  return nullptr;
}

const char* ResultTextOf(int code, char* driverText, unsigned capacity) {
  const char* text = FixedResultText(code);
  if (text == nullptr && code < AXI_E_TIMEOUT_NOT_SUPPORTED) {
    // Driver codes (and negative values): the driver's own text.
    driverText[0] = '\0';
    vxDaGetErrorText(code, driverText, capacity);
    driverText[capacity - 1] = '\0';
    text = driverText;
  }
  return text != nullptr ? text : kUnknownCodeText;
}

}  // namespace axi

const char* AxiGetErrorString(int* length, int code) {
  const axi::ExportCall call("AxiGetErrorString", [&](axi::ExportArgs& args) {
    args.Out("length", length).In("code", code);
  });
  if (length == nullptr) return call.ReturnsText(nullptr);
  // A driver's text is kept per thread until the thread's next call.
  thread_local char driverText[axi::kDriverTextCapacity];
  const char* text = axi::ResultTextOf(code, driverText, axi::kDriverTextCapacity);
  *length = static_cast<int>(std::strlen(text));
  return call.ReturnsText(text);
}
