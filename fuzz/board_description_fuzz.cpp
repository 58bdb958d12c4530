// Fuzzes the simulated driver's board description: any bytes go to vxSimLoadConfig. A
// description that is refused must leave the old boards in place; one that is taken is
// used: every board is opened through the library, and every subsystem gets a task that
// reads or writes one value before it is closed. A scenario's events fire first. Nothing may be
// left open afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "axi/axi.h"
#include "fuzz_support.h"
#include "vxdaapi.h"
#include "vxsim.h"

namespace {

struct Found {
  std::vector<std::string> boards;
  std::vector<std::pair<int, int>> subsystems;
};

int CollectBoard(const char* name, int64_t user) {
  reinterpret_cast<Found*>(static_cast<intptr_t>(user))->boards.emplace_back(name);
  return 1;
}

int CollectSubsystem(int type, int element, int64_t user) {
  reinterpret_cast<Found*>(static_cast<intptr_t>(user))->subsystems.emplace_back(type, element);
  return 1;
}

int64_t UserValue(Found* found) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(found));
}

// One task on the subsystem, one value through it, then closed.
void UseSubsystem(const std::string& board, int type, int element) {
  int task = 0;
  const int created = AxiCreateTask(&task, board.c_str(), type, element, AXI_INPUT_SINGLE_ENDED);
  FUZZ_CHECK(axi::fuzz::IsResultCode(created), "create gave %d", created);
  if (created != 0) return;
  char texts[4][AXI_TEXT_SIZE];
  const int properties = AxiBoardProperties(&task, texts[0], texts[1], texts[2], texts[3]);
  FUZZ_CHECK(axi::fuzz::IsResultCode(properties), "board properties gave %d", properties);
  int count = 0;
  AxiSelectChannels(&count, &task, "0", 1, -1.0, 1.0);
  double value = 0.0;
  const unsigned word = 1;
  const int io = type == AXI_SS_ANALOG_OUTPUT || type == AXI_SS_DIGITAL_OUTPUT
                     ? AxiWriteU32DataPt(&task, 0.0, &word)
                     : AxiReadDblDataPt(&value, &task, 0.0);
  FUZZ_CHECK(axi::fuzz::IsResultCode(io), "one value gave %d", io);
  FUZZ_CHECK(AxiCloseTask(&task) == 0, "close failed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  axi::fuzz::AttachLibraryOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vxSimReset();
  const int loaded = vxSimLoadConfig(text.c_str());
  if (loaded != 0) {
    FUZZ_CHECK(loaded == VXE_INVALID_ARGUMENT, "refused with %d", loaded);
    // The built-in boards are still there.
    VxBoardHandle board = 0;
    FUZZ_CHECK(vxDaOpenBoard("SIM0", &board) == 0, "old boards gone after a refusal");
    vxDaCloseBoard(board);
    return 0;
  }
  vxSimSetClock(1);
  Found found;
  // A description may arm failures of any driver call ("faults"); then calls may fail and
  // what a failed close could not release may stay.
  // A scenario fires its events over the first minute of model time; they may fail calls
  // and unplug boards too.
  const bool faultsArmed =
      text.find("faults") != std::string::npos || text.find("scenario") != std::string::npos;
  if (text.find("scenario") != std::string::npos) vxSimAdvance(60.0);
  const int enumerated = vxDaEnumBoards(&CollectBoard, UserValue(&found));
  FUZZ_CHECK(enumerated == 0 || faultsArmed, "boards not enumerated: %d", enumerated);
  for (std::size_t b = 0; b < found.boards.size() && b < 8; ++b) {
    VxBoardHandle board = 0;
    const int opened = vxDaOpenBoard(found.boards[b].c_str(), &board);
    FUZZ_CHECK(opened == 0 || faultsArmed, "board %zu not opened: %d", b, opened);
    found.subsystems.clear();
    vxDaEnumSubsystems(board, &CollectSubsystem, UserValue(&found));
    vxDaCloseBoard(board);
    for (std::size_t s = 0; s < found.subsystems.size() && s < 16; ++s) {
      const auto [type, element] = found.subsystems[s];
      UseSubsystem(found.boards[b], type, element);
      // A counter/timer two elements on may be a quadrature decoder.
      if (type == AXI_SS_COUNTER_TIMER && element >= 2) {
        UseSubsystem(found.boards[b], AXI_SS_QUADRATURE_DECODER, element - 2);
      }
    }
  }
  unsigned boards = 0, subsystems = 0, buffers = 0, lists = 0;
  vxSimLiveObjects(&boards, &subsystems, &buffers, &lists);
  FUZZ_CHECK(faultsArmed || boards + subsystems + buffers + lists == 0, "left open: %u %u %u %u",
             boards, subsystems, buffers, lists);
  return 0;
}
