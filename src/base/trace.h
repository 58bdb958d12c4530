// base/: the pieces every layer of the library uses (trace lines, AxException). Includes
// nothing of the library's other folders; the library above hands base what it needs.
//
// Trace lines: one for every step the library takes, handed to the sink AXI_TRACE names
// ("stderr" or a file path, appended to) or to a test's observer; with neither, lines
// would be discarded and are not formed. Tracing never changes a result and never
// fails an operation. With AXI_TRACE_DETAIL=1 every line starts with the microseconds
// since the library loaded and the calling thread's id: "t=1234us tid=2 | text".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace axi {

void Trace(const char* text) noexcept;
void Trace(const char* text, int number) noexcept;  // text followed by the number as "%d"
void Trace(const std::string& text) noexcept;

// Attaches the sink `target` names ("stderr" or a file path, opened for append) and sets
// detail: the values of AXI_TRACE and AXI_TRACE_DETAIL, which the library reads at
// attach. No sink when `target` is empty or the file cannot be opened. Replaces an
// earlier sink.
void OpenTraceSink(const std::string& target, bool detailed) noexcept;
// Detaches the sink (a file is closed); lines are discarded again.
void CloseTraceSink() noexcept;

// Detailed lines: the time and thread prefix, and the exports' argument and result lines.
void SetTraceDetail(bool detailed) noexcept;
// Where detailed lines get the calling thread's id: the platform's, handed in at the
// library's attach (0 until then).
using TraceThreadId = uint32_t (*)();
void SetTraceThreadId(TraceThreadId threadId) noexcept;
// True while detail is on and something takes the lines: one relaxed load, inline, as every
// export asks it.
extern std::atomic<bool> gTraceDetailed;
inline bool TraceDetailed() noexcept {
  return gTraceDetailed.load(std::memory_order_relaxed);
}

// Test seam: receives every formed line (with its "\n") while set; null detaches. The
// observer runs under the sink's lock and must not trace itself.
using TraceObserver = void (*)(const std::string& line, void* context);
void SetTraceObserver(TraceObserver observer, void* context) noexcept;

}  // namespace axi
