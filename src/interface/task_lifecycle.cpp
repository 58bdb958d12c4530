#include "interface/task_lifecycle.h"

#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "base/trace.h"
#include "interface/export_frame.h"
#include "interface/library.h"
#include "task/device_registry.h"
#include "task/task.h"
#include "task/task_registry.h"

namespace axi {
namespace {

// What the enumeration callback of one AxiCreateTask call fills in.
struct FirstBoard {
  int result = AXI_E_LAST_ERROR;
  std::string name;
};

int TakeFirstBoard(const char* boardName, int64_t userValue) {
  auto* first = reinterpret_cast<FirstBoard*>(static_cast<intptr_t>(userValue));
  try {
    first->name = boardName != nullptr ? boardName : "";
    first->result = AXI_OK;
  } catch (...) {
    first->result = AXI_E_NO_MEMORY;
  }
  return 0;  // the first board is the one: end the enumeration
}

// Ends a task this thread holds. Removing the handle from the registry decides which of
// several closing threads destroys the task; the others answer AXI_E_INVALID_TASK. The destroyer
// then waits for the other uses to end before the task goes.
int DestroyHeldTask(TaskRef held, int taskHandle) {
  if (Tasks().Unregister(taskHandle) != AXI_OK) return AXI_E_INVALID_TASK;
  AxTask* task = held.get();
  task->BeginClose();
  held.Reset();
  delete task;
  return AXI_OK;
}

// Gives back the open a failed creation took. When it was the board's last open, the
// board-only entry is removed and the board closed. An entry that holds a subsystem
// belongs to a living task and is never removed here, whatever its count says.
int ReleaseCreationOpen(const std::string& name, VxBoardHandle board) {
  DeviceRegistry& devices = Devices();
  return devices.WithLock([&]() -> int {
    const int first = devices.IndexOfName(name.c_str());
    if (first < 0 || devices.BoardHandleAt(first) != board) return AXI_OK;
    if (!devices.ReleaseOpen(first) || devices.SubsystemHandleAt(first) != 0) return AXI_OK;
    if (const int removed = devices.RemoveAt(first)) return removed;
    return devices.CloseBoard(board);
  });
}

void ReleaseSubsystemHandle(VxSubsystemHandle subsystem) {
  TraceVxError(vxDaReleaseDASS(subsystem));
}

int CreateTask(int* taskHandle, const char* boardName, int subsystemType, int element,
               int inputConfiguration) {
  Trace("Entering AxiCreateTask()");
  if (taskHandle == nullptr) return AXI_E_INVALID_RESULT_POINTER;
  if (!LibraryAttached()) return AXI_E_UNKNOWN;
  DeviceRegistry& devices = Devices();

  // The board: the named one, else the first the driver reports.
  std::string name;
  if (boardName == nullptr || boardName[0] == '\0') {
    FirstBoard first;
    const int enumerated =
        vxDaEnumBoards(TakeFirstBoard, static_cast<int64_t>(reinterpret_cast<intptr_t>(&first)));
    if (enumerated != 0) return TraceVxError(enumerated);
    if (first.result != AXI_OK) {
      Trace("* vxDaEnumBoards Failed in AxiCreateTask()");
      return first.result;
    }
    name = std::move(first.name);
  } else {
    name = boardName;
  }

  // One task per subsystem: an earlier task for it is closed first.
  const int earlier = devices.WithLock([&] {
    return devices.TaskHandleAt(devices.FindSubsystemEntry(name.c_str(), subsystemType, element));
  });
  if (earlier != 0) {
    *taskHandle = earlier;
    if (const int closed = CloseTask(earlier)) return closed;
  }

  const int opened = devices.OpenBoard(name.c_str());
  if (opened != AXI_OK && opened != AXI_E_BOARD_ALREADY_OPEN) return opened;
  const VxBoardHandle board =
      devices.WithLock([&] { return devices.BoardHandleAt(devices.IndexOfName(name.c_str())); });
  if (board == 0) return AXI_E_BOARD_NOT_OPEN;

  // Quadrature decoders are counter/timer elements 2 and up in the driver.
  int driverType = subsystemType;
  int driverElement = element;
  if (subsystemType == AXI_SS_QUADRATURE_DECODER) {
    driverType = VX_SS_CT;
    driverElement = element <= INT_MAX - 2 ? element + 2 : -1;
  }
  VxSubsystemHandle subsystem = 0;
  const int granted = vxDaGetDASS(board, driverType, driverElement, &subsystem);
  if (granted != 0) {
    if (const int released = ReleaseCreationOpen(name, board)) return released;
    Trace("* vxDaGetDASS failed in AxiCreateTask()");
    return granted;
  }

  // The task, held by this call until it returns so that a close on another thread
  // cannot free it under us.
  // A task that cannot be made gives the subsystem handle and the board's open back.
  AxTask* task = nullptr;
  try {
    task = new AxTask();
  } catch (...) {
  }
  if (task == nullptr || !task->TryAcquire()) {
    delete task;
    ReleaseSubsystemHandle(subsystem);
    ReleaseCreationOpen(name, board);
    return AXI_E_TASK_CREATE_FAILED;
  }
  TaskRef held(task);

  int handle = 0;
  if (const int registered = Tasks().Register(task, &handle)) {
    held.Reset();
    delete task;
    ReleaseSubsystemHandle(subsystem);
    ReleaseCreationOpen(name, board);
    return registered;
  }
  *taskHandle = handle;
  task->SetHandles(board, subsystem, handle);

  // The task on the board's first entry, which must still be this board's.
  const auto recordOnBoard = [&]() -> int {
    try {
      return devices.WithLock([&]() -> int {
        const int first = devices.IndexOfName(name.c_str());
        if (devices.BoardHandleAt(first) != board) return AXI_E_BOARD_NOT_OPEN;
        devices.AddSubsystem(first, subsystemType, subsystem, task, handle, element);
        return AXI_OK;
      });
    } catch (const std::bad_alloc&) {
      return AXI_E_NO_MEMORY;
    }
  };

  const int openedSubsystem = task->OpenSubsystem(subsystemType, element, inputConfiguration);
  if (openedSubsystem != AXI_OK) {
    if (const int released = TraceVxError(vxDaReleaseDASS(subsystem))) {
      // The driver keeps the handle: the task stays registered without a subsystem
      // (AXI_E_SUBSYSTEM_NOT_OPEN until the host closes it). Recorded on its board, its close tries
      // the release again and gives the board's open back.
      recordOnBoard();
      return released;
    }
    task->ClearSubsystemHandle();
    DestroyHeldTask(std::move(held), handle);
    if (const int released = ReleaseCreationOpen(name, board)) return released;
    return openedSubsystem;
  }

  if (const int recorded = recordOnBoard()) {
    DestroyHeldTask(std::move(held), handle);  // releases the subsystem handle
    ReleaseCreationOpen(name, board);
    return recorded;
  }

  Trace("Exiting AxiCreateTask()");
  return AXI_OK;
}

}  // namespace

int CloseTask(int taskHandle) {
  TaskRef held = Tasks().Acquire(taskHandle);
  if (!held) return AXI_E_INVALID_TASK;
  return DestroyHeldTask(std::move(held), taskHandle);
}

}  // namespace axi

int AxiCreateTask(int* taskHandle, const char* boardName, int subsystemType, int element,
                  int inputConfiguration) {
  const axi::ExportCall call("AxiCreateTask", [&](axi::ExportArgs& args) {
    args.Out("taskHandle", taskHandle)
        .Text("boardName", boardName)
        .In("subsystemType", subsystemType)
        .In("element", element)
        .In("inputConfiguration", inputConfiguration);
  });
  return call.Returns(axi::ResultOf([&] {
    return axi::CreateTask(taskHandle, boardName, subsystemType, element, inputConfiguration);
  }));
}

int AxiCloseTask(int* taskHandle) {
  const axi::ExportCall call("AxiCloseTask",
                             [&](axi::ExportArgs& args) { args.Handle(taskHandle); });
  return call.Returns(axi::ResultOf([&]() -> int {
    axi::Trace("Entering AxiDeleteTask()");
    if (taskHandle == nullptr || !axi::LibraryAttached()) return AXI_E_INVALID_TASK;
    return axi::CloseTask(*taskHandle);
  }));
}
