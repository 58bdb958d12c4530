// base/: the pieces every layer of the library uses (trace lines, AxException). Includes
// nothing of the library's other folders; the library above hands base what it needs.
//
// Trace lines: one for every step the library takes, handed to the sink AXI_TRACE names
// ("stderr" or a file path, appended to) or to a test's observer; with neither, lines
// would be discarded and are not formed. Tracing never changes a result and never
// fails an operation.
#pragma once

#include <string>

namespace axi {

void Trace(const char* text) noexcept;
void Trace(const char* text, int number) noexcept;  // text followed by the number as "%d"
void Trace(const std::string& text) noexcept;

// Attaches the sink `target` names ("stderr" or a file path, opened for append): the
// value of AXI_TRACE, which the library reads at attach. Nothing when empty or when the
// file cannot be opened. Replaces an earlier sink.
void OpenTraceSink(const std::string& target) noexcept;
// Detaches the sink (a file is closed); lines are discarded again.
void CloseTraceSink() noexcept;

// Test seam: receives every formed line (with its "\n") while set; null detaches. The
// observer runs under the sink's lock and must not trace itself.
using TraceObserver = void (*)(const std::string& line, void* context);
void SetTraceObserver(TraceObserver observer, void* context) noexcept;

}  // namespace axi
