// The board queries: work done in the export itself against the driver.
#include <cstdint>
#include <cstring>
#include <string>

#include "axi/axi.h"
#include "base/ax_exception.h"
#include "interface/export_frame.h"
#include "interface/library.h"
#include "task/device_registry.h"
#include "task/task.h"

namespace axi {
namespace {

// What the enumeration callback of one AxiGetBoardNames call fills in.
struct BoardNameQuery {
  int index = 0;  // 1-based; 0 counts only
  // Starts as an error so that an index no board reaches needs no check of its own. With two
  // boards, index 3 or -1 never equals the count and this value is what the caller gets.
  int result = AXI_E_LAST_ERROR;
  int count = 0;
  char name[AXI_TEXT_SIZE] = {};
};

int CountBoard(const char* boardName, int64_t userValue) {
  auto* query = reinterpret_cast<BoardNameQuery*>(static_cast<intptr_t>(userValue));
  ++query->count;
  // The count is raised before the comparison, which makes the index 1-based: the first board is
  // compared as 1.
  if (query->index != 0 && query->index == query->count) {
    const char* name = boardName != nullptr ? boardName : "";
    const std::size_t length = std::strlen(name);
    // A name as long as the buffer leaves no room for the terminator, so it is refused, not cut
    // short.
    if (length >= AXI_TEXT_SIZE) {
      query->result = AXI_E_STRING_ERROR;
    } else {
      std::memset(query->name, 0, sizeof query->name);
      std::memcpy(query->name, name, length);
      query->result = AXI_OK;
    }
  }
  return 1;  // visit every board: the count is of all of them
}

}  // namespace
}  // namespace axi

int AxiBoardProperties(int* taskHandle, char* secondBoardText, char* boardName, char* boardModel,
                       char* boardText) {
  const axi::ExportCall call("AxiBoardProperties", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle)
        .OutText("secondBoardText", secondBoardText)
        .OutText("boardName", boardName)
        .OutText("boardModel", boardModel)
        .OutText("boardText", boardText);
  });
  using namespace axi;
  return call.Returns(TaskExport(
      "Entering AxiBoardProperties()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(AnyNull(secondBoardText, boardName, boardModel, boardText),
                                       AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask&) -> int {
        DeviceRegistry& devices = Devices();
        std::string name;
        VxBoardHandle board = 0;
        const bool found = devices.WithLock([&] {
          const int index = devices.IndexOfTask(*taskHandle);
          board = devices.BoardHandleAt(index);
          return devices.NameAt(index, &name);
        });
        if (!found) return AXI_E_BOARD_NOT_OPEN;

        if (const int failed = vxDaGetBoardText(board, boardText, AXI_TEXT_SIZE)) {
          return TraceVxError(failed);
        }
        boardText[AXI_TEXT_SIZE - 1] = '\0';
        VxBoardInfo unused{};
        if (const int failed = vxDaGetBoardInfo(name.c_str(), boardModel, secondBoardText,
                                                AXI_TEXT_SIZE, &unused)) {
          return TraceVxError(failed);
        }
        boardModel[AXI_TEXT_SIZE - 1] = '\0';
        secondBoardText[AXI_TEXT_SIZE - 1] = '\0';
        std::memset(boardName, 0, AXI_TEXT_SIZE);
        name.copy(boardName, AXI_TEXT_SIZE - 1);
        return AXI_OK;
      }));
}

int AxiBoardSerialNumber(int* taskHandle, int* serialNumber) {
  const axi::ExportCall call("AxiBoardSerialNumber", [&](axi::ExportArgs& args) {
    args.Handle(taskHandle).Out("serialNumber", serialNumber);
  });
  using namespace axi;
  return call.Returns(TaskExport(
      "Entering AxiBoardSerialNumber()", taskHandle,
      [&] {
        return ArgumentChecks().Refuse(serialNumber == nullptr, AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return task.BoardSerialNumber(serialNumber); }));
}

int AxiGetBoardNames(int* boardCount, int index, char* boardName) {
  const axi::ExportCall call("AxiGetBoardNames", [&](axi::ExportArgs& args) {
    args.Out("boardCount", boardCount).In("index", index).OutText("boardName", boardName);
  });
  using namespace axi;
  return call.Returns(ResultOf([&]() -> int {
    BoardNameQuery query;
    query.index = index;
    if (boardCount == nullptr) return AXI_E_INVALID_RESULT_POINTER;
    if (index != 0 && boardName == nullptr) return AXI_E_INVALID_RESULT_POINTER;
    const int enumerated =
        vxDaEnumBoards(CountBoard, static_cast<int64_t>(reinterpret_cast<intptr_t>(&query)));
    if (enumerated != 0) return TraceVxError(enumerated);
    if (index != 0) {
      if (query.result != AXI_OK) return query.result;
      std::memcpy(boardName, query.name, AXI_TEXT_SIZE);
    } else if (boardName != nullptr) {
      std::memset(boardName, 0, AXI_TEXT_SIZE);
    }
    *boardCount = query.count;
    return AXI_OK;
  }));
}
