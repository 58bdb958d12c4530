// The frame every export runs, written once: entry trace, argument checks in the export's
// own order, the task lookup, the task operation. No exception leaves it.
#pragma once

#include <new>
#include <utility>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "interface/export_trace.h"
#include "interface/library.h"
#include "task/task.h"
#include "task/task_registry.h"

namespace axi {

// Runs `body` and turns whatever it throws into a result code: an AxException into its
// code, exhausted memory into AXI_E_NO_MEMORY, anything else into AXI_E_UNKNOWN.
template <typename Body>
int ResultOf(Body&& body) noexcept {
  try {
    return body();
  } catch (const AxException& failure) {
    return failure.Code();
  } catch (const std::bad_alloc&) {
    return AXI_E_NO_MEMORY;
  } catch (...) {
    return AXI_E_UNKNOWN;
  }
}

// An export's argument checks, made in its order: the first one that decides ends the
// call with its result, and later ones are not evaluated.
class ArgumentChecks {
 public:
  // Ends the call with `code` when `failed`.
  ArgumentChecks& Refuse(bool failed, int code) {
    if (!m_Decided && failed) Decide(code);
    return *this;
  }
  // As Refuse, but the predicate runs only when no earlier check decided, so it may read
  // through pointers that those checks tested.
  template <typename Predicate>
  ArgumentChecks& RefuseWhen(Predicate&& failed, int code) {
    if (!m_Decided && failed()) Decide(code);
    return *this;
  }
  // Ends the call with success before the task is looked up.
  ArgumentChecks& SucceedWhen(bool done) { return Refuse(done, AXI_OK); }

  bool Decided() const { return m_Decided; }
  int Result() const { return m_Result; }

 private:
  void Decide(int result) {
    m_Decided = true;
    m_Result = result;
  }

  bool m_Decided = false;
  int m_Result = AXI_OK;
};

template <typename... Pointers>
bool AnyNull(const Pointers*... pointers) {
  return ((pointers == nullptr) || ...);
}

// The frame of an export that acts on one task: entry trace; a null handle pointer is
// AXI_E_INVALID_TASK; the export's own checks; the lookup (AXI_E_INVALID_TASK for a handle that
// names no task or one being closed); then the operation, whose result is returned. The task is
// held for the whole call, so a close on another thread waits until the call has returned.
template <typename Checks, typename Operation>
int TaskExport(const char* entryText, const int* taskHandle, Checks&& checks,
               Operation&& operation) noexcept {
  return ResultOf([&]() -> int {
    Trace(entryText);
    if (taskHandle == nullptr) return AXI_E_INVALID_TASK;
    const ArgumentChecks decided = checks();
    if (decided.Decided()) return decided.Result();
    if (!LibraryAttached()) return AXI_E_UNKNOWN;
    TaskRef task = Tasks().Acquire(*taskHandle);
    if (!task) return AXI_E_INVALID_TASK;
    return operation(*task.get());
  });
}

// An export whose only check is the task handle.
template <typename Operation>
int TaskExport(const char* entryText, const int* taskHandle, Operation&& operation) noexcept {
  return TaskExport(
      entryText, taskHandle, [] { return ArgumentChecks(); }, operation);
}

// A task export with its detailed trace: `describe(ExportArgs&)` names the arguments for
// ExportCall, the rest is TaskExport's. The detailed entry line comes before the plain one.
template <typename Describe, typename... Frame>
int TracedTaskExport(const char* name, Describe describe, const char* entryText,
                     const int* taskHandle, Frame&&... frame) noexcept {
  const ExportCall call(name, describe);
  return call.Returns(TaskExport(entryText, taskHandle, std::forward<Frame>(frame)...));
}

}  // namespace axi
