// Trace lines: formed for every step the library takes and handed to a sink that
// discards them, unless AXI_TRACE names a sink ("stderr" or a file path, appended to).
// Tracing never changes a result and never fails an operation.
#pragma once

#include <string>

namespace axi {

void Trace(const char* text);
void Trace(const char* text, int number);  // text followed by the number as "%d"
void Trace(const std::string& text);

// Test seam: receives every formed line (with its "\n") while set; null detaches.
using TraceObserver = void (*)(const std::string& line, void* context);
void SetTraceObserver(TraceObserver observer, void* context);

}  // namespace axi
