/*
 * Turns the arguments and outcome of an export call into the text of its detailed trace lines.
 * Items gather in m_Text through Name, which writes the separator and label, followed by the
 * value. m_Returning picks the pass: value arguments appear on entry only, while the contents of
 * an output text wait for a return with code 0. The finished text goes to the entry or return
 * functions, which add the export's name and outcome and hand one line to Trace. Exceptions while
 * forming a line are dropped there, so tracing does not alter the call's result.
 */
#include "interface/export_trace.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "axi/axi.h"
#include "interface/result_codes.h"

namespace axi {

ExportArgs& ExportArgs::In(const char* name, int value) {
  if (m_Returning) return *this;
  return Value(name, value, false);
}
ExportArgs& ExportArgs::In(const char* name, unsigned value) {
  if (m_Returning) return *this;
  return Value(name, value, false);
}
ExportArgs& ExportArgs::In(const char* name, unsigned char value) {
  if (m_Returning) return *this;
  return Value(name, value, false);
}
ExportArgs& ExportArgs::In(const char* name, double value) {
  if (m_Returning) return *this;
  return Value(name, value, false);
}
// Appends by itself instead of through Value: Append has no uint64_t overload, and the conversions
// to its other types would be ambiguous.
ExportArgs& ExportArgs::In(const char* name, uint64_t value) {
  if (m_Returning) return *this;
  Name(name, false);
  m_Text += std::to_string(value);
  return *this;
}

ExportArgs& ExportArgs::Text(const char* name, const char* text) {
  if (m_Returning) return *this;
  Name(name, false);
  if (text == nullptr) {
    m_Text += "null";
  } else {
    m_Text += '"';
    m_Text += text;
    m_Text += '"';
  }
  return *this;
}

ExportArgs& ExportArgs::Address(const char* name, const void* pointer) {
  if (m_Returning) return *this;
  Name(name, false);
  if (pointer == nullptr) {
    m_Text += "null";
  } else {
    // 32 bytes hold "0x", 16 hex digits and the terminator. The form of %p varies between C
    // libraries; the cast with %llx keeps it the same.
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    m_Text += text;
  }
  return *this;
}

ExportArgs& ExportArgs::OutText(const char* name, const char* buffer) {
  if (!m_Returning) return Address(name, buffer);
  if (buffer == nullptr || m_Result != 0) return *this;
  Name(name, true);
  // Within the buffer's size even when the call left it without a terminating zero.
  const void* end = std::memchr(buffer, '\0', AXI_TEXT_SIZE);
  const std::size_t length = end != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer)
                                 : AXI_TEXT_SIZE;
  m_Text += '"';
  m_Text.append(buffer, length);
  m_Text += '"';
  return *this;
}

void ExportArgs::Name(const char* name, bool pointee) {
  // The empty test keeps the separator off the first item: two items give *channelCount=4,
  // *taskHandle=1.
  if (!m_Text.empty()) m_Text += ", ";
  if (pointee) m_Text += '*';
  m_Text += name;
  m_Text += '=';
}

void ExportArgs::Append(int value) {
  m_Text += std::to_string(value);
}
void ExportArgs::Append(unsigned value) {
  m_Text += std::to_string(value);
}
void ExportArgs::Append(unsigned short value) {
  m_Text += std::to_string(value);
}
void ExportArgs::Append(unsigned char value) {
  m_Text += std::to_string(static_cast<unsigned>(value));
}
void ExportArgs::Append(double value) {
  // The shortest text that reads back as the same double.
  char text[32];
  // to_chars writes no terminator, so the end pointer bounds the text. The shortest form of a
  // double takes at most 24 characters, so 32 are enough and written.ec needs no test.
  const auto written = std::to_chars(text, text + sizeof text, value);
  m_Text.append(text, written.ptr);
}

void TraceExportEntry(const char* name, const ExportArgs& args) noexcept {
  try {
    Trace("call " + std::string(name) + "(" + args.Text() + ")");
  } catch (...) {
  }
}

void TraceExportReturn(const char* name, int result, const ExportArgs& args) noexcept {
  try {
    // A buffer of its own: the host's last AxiGetErrorString text must stay as it was.
    char driverText[100];
    const char* text = ResultTextOf(result, driverText, sizeof driverText);
    std::string line = "return " + std::string(name) + " = " + std::to_string(result) + " \"" +
                       std::string(text != nullptr ? text : "") + "\"";
    if (!args.Text().empty()) line += " (" + args.Text() + ")";
    Trace(line);
  } catch (...) {
  }
}

void TraceExportText(const char* name, const char* text, const ExportArgs& args) noexcept {
  try {
    std::string line = "return " + std::string(name) + " = ";
    // A null text prints as null without quotes, which tells it from a text that reads "null".
    line += text != nullptr ? "\"" + std::string(text) + "\"" : std::string("null");
    if (!args.Text().empty()) line += " (" + args.Text() + ")";
    Trace(line);
  } catch (...) {
  }
}

}  // namespace axi
