// The detailed trace of one export call (AXI_TRACE_DETAIL=1): a line with its arguments
// when it is entered and one with its result code, the code's text and what it wrote
// when it returns:
//   call AxiSelectChannels(channelCount=0x7ffd10, *taskHandle=1, channels="0:3", gain=1, ...)
//   return AxiSelectChannels = 0 "No Error" (*channelCount=4)
// Without detail the frame costs one relaxed load and forms nothing.
#pragma once

#include <cstdint>
#include <string>

#include "base/trace.h"

namespace axi {

// Collects an export's arguments in their order. The export's describing function is
// run twice: on entry (every argument) and on return (only what the call wrote).
class ExportArgs {
 public:
  explicit ExportArgs(bool returning, int result) : m_Returning(returning), m_Result(result) {}

  // A value argument.
  ExportArgs& In(const char* name, int value);
  ExportArgs& In(const char* name, unsigned value);
  ExportArgs& In(const char* name, unsigned char value);
  ExportArgs& In(const char* name, uint64_t value);
  ExportArgs& In(const char* name, double value);
  // A text the host passes ("null" for a null pointer).
  ExportArgs& Text(const char* name, const char* text);
  // A buffer or record: its address only, never its contents.
  ExportArgs& Address(const char* name, const void* pointer);
  // The task handle, read through its pointer.
  ExportArgs& Handle(const int* taskHandle) { return InOut("taskHandle", taskHandle, false); }
  // A value the call reads and may write back: shown on entry and on return.
  template <typename T>
  ExportArgs& InOut(const char* name, const T* pointer, bool onReturn = true) {
    if (m_Returning && !onReturn) return *this;
    if (pointer == nullptr) return Address(name, pointer);
    return Value(name, *pointer, true);
  }
  // A value the call writes: its address on entry, the value on a successful return.
  template <typename T>
  ExportArgs& Out(const char* name, const T* pointer) {
    if (!m_Returning) return Address(name, pointer);
    if (pointer == nullptr || m_Result != 0) return *this;
    return Value(name, *pointer, true);
  }
  // A text buffer of AXI_TEXT_SIZE characters the call fills.
  ExportArgs& OutText(const char* name, const char* buffer);

  const std::string& Text() const { return m_Text; }

 private:
  template <typename T>
  ExportArgs& Value(const char* name, T value, bool pointee) {
    Name(name, pointee);
    Append(value);
    return *this;
  }
  // Starts one item: ", " between items, "*" before a value read through a pointer.
  void Name(const char* name, bool pointee);
  void Append(int value);
  void Append(unsigned value);
  void Append(unsigned short value);
  void Append(unsigned char value);
  void Append(double value);

  bool m_Returning;
  int m_Result;
  std::string m_Text;
};

// Forms and traces the two lines; called only with detail on.
void TraceExportEntry(const char* name, const ExportArgs& args) noexcept;
void TraceExportReturn(const char* name, int result, const ExportArgs& args) noexcept;
void TraceExportText(const char* name, const char* text, const ExportArgs& args) noexcept;

// Wraps one export call: `describe(ExportArgs&)` names the arguments. Returns(result)
// traces the result and hands it on.
template <typename Describe>
class ExportCall {
 public:
  ExportCall(const char* name, Describe describe) noexcept
      : m_Name(name), m_Describe(describe), m_Detailed(TraceDetailed()) {
    if (m_Detailed) Trace(false, 0);
  }
  int Returns(int result) const noexcept {
    if (m_Detailed) Trace(true, result);
    return result;
  }
  // For the one export that returns a text: the text (or null) instead of a code.
  const char* ReturnsText(const char* text) const noexcept {
    if (m_Detailed) {
      try {
        ExportArgs args(true, text != nullptr ? 0 : -1);
        m_Describe(args);
        TraceExportText(m_Name, text, args);
      } catch (...) {
      }
    }
    return text;
  }

 private:
  void Trace(bool returning, int result) const noexcept {
    try {
      ExportArgs args(returning, result);
      m_Describe(args);
      if (returning) {
        TraceExportReturn(m_Name, result, args);
      } else {
        TraceExportEntry(m_Name, args);
      }
    } catch (...) {
      // Tracing never fails a call.
    }
  }

  const char* m_Name;
  Describe m_Describe;
  bool m_Detailed;
};

}  // namespace axi
