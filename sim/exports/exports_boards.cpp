// Exports: boards, subsystem handles, texts and capabilities.
#include <string>
#include <vector>

#include "exports/call_frame.h"
#include "log/error_texts.h"
#include "vxdaapi.h"

using namespace vxsim;

extern "C" {

// Offers the name of each board that is plugged in to the callback, until it returns 0. Stopping
// early is not a failure: the call still returns VX_OK, as it does when there is no board to name.
VXDAAPI int vxDaEnumBoards(VxBoardEnumProc proc, int64_t userValue) {
  return DriverCall("vxDaEnumBoards", {CallbackArg(proc != nullptr), SignedArg(userValue)},
                    [&](Simulator& sim, Lock& lock) -> int {
                      if (proc == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no callback");
                      // The names are copied while the lock is held. Once it is released the board
                      // list may change, so the loop that calls back must not touch sim.boards or
                      // a board's own string.
                      std::vector<std::string> names;
                      for (const auto& board : sim.boards) {
                        if (!board->unplugged) names.push_back(board->desc.name);
                      }
                      lock.unlock();  // the callback may call the driver
                      for (const std::string& name : names) {
                        if (proc(name.c_str(), userValue) == 0) break;
                      }
                      // DriverCall expects the lock to be held when the work returns normally. A
                      // callback that throws skips this line; DriverCall then takes the lock again
                      // itself before it logs the call.
                      lock.lock();
                      return VX_OK;
                    });
}

VXDAAPI int vxDaOpenBoard(const char* boardName, VxBoardHandle* board) {
  return DriverCall(
      "vxDaOpenBoard", {TextArg(boardName), OutArg(board)},
      [&](Simulator& sim, Lock&) -> int { return sim.OpenBoardHandle(boardName, board); });
}

VXDAAPI int vxDaCloseBoard(VxBoardHandle board) {
  return DriverCall("vxDaCloseBoard", {HandleArg(board)}, [&](Simulator& sim, Lock& lock) -> int {
    return sim.CloseBoardHandle(lock, board);
  });
}

VXDAAPI int vxDaGetDASS(VxBoardHandle board, int type, int element, VxSubsystemHandle* subsystem) {
  return DriverCall("vxDaGetDASS",
                    {HandleArg(board), SignedArg(type), SignedArg(element), OutArg(subsystem)},
                    [&](Simulator& sim, Lock&) -> int {
                      return sim.AcquireSubsystem(board, type, element, subsystem);
                    });
}

VXDAAPI int vxDaReleaseDASS(VxSubsystemHandle subsystem) {
  return DriverCall(
      "vxDaReleaseDASS", {HandleArg(subsystem)},
      [&](Simulator& sim, Lock& lock) -> int { return sim.ReleaseSubsystem(lock, subsystem); });
}

// Works like vxDaEnumBoards, but on one open board: the callback gets the type and element of each
// subsystem, the pair that vxDaGetDASS takes, and ends the enumeration by returning 0. The handle
// is checked before the callback, so a call with both wrong reports the bad handle.
VXDAAPI int vxDaEnumSubsystems(VxBoardHandle board, VxSubsystemEnumProc proc, int64_t userValue) {
  return DriverCall("vxDaEnumSubsystems",
                    {HandleArg(board), CallbackArg(proc != nullptr), SignedArg(userValue)},
                    [&](Simulator& sim, Lock& lock) -> int {
                      const OpenBoard* open = sim.BoardFor(board);
                      if (open == nullptr) return sim.BadHandle(board, "board");
                      if (proc == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no callback");
                      // Plain numbers are kept instead of pointers, because the callback may close
                      // this board. After the unlock neither `open` nor a subsystem may be used
                      // again.
                      std::vector<std::pair<int, int>> list;
                      for (const auto& s : open->board->subsystems)
                        list.emplace_back(s->Type(), s->Element());
                      lock.unlock();
                      for (const auto& [type, element] : list) {
                        if (proc(type, element, userValue) == 0) break;
                      }
                      lock.lock();
                      return VX_OK;
                    });
}

VXDAAPI int vxDaGetBoardText(VxBoardHandle board, char* text, unsigned capacity) {
  return DriverCall("vxDaGetBoardText", {HandleArg(board), OutArg(text), UnsignedArg(capacity)},
                    [&](Simulator& sim, Lock&) -> int {
                      const OpenBoard* open = sim.BoardFor(board);
                      if (open == nullptr) return sim.BadHandle(board, "board");
                      return CopyText(open->board->desc.text, text, capacity);
                    });
}

VXDAAPI int vxDaGetBoardSerialNumber(VxBoardHandle board, uint32_t* vendorId, uint32_t* deviceId,
                                     uint32_t* productId, uint32_t* busNumber, uint32_t* slotNumber,
                                     uint32_t* serialNumber, uint32_t* firmwareVersion) {
  return DriverCall(
      "vxDaGetBoardSerialNumber",
      {HandleArg(board), OutArg(vendorId), OutArg(deviceId), OutArg(productId), OutArg(busNumber),
       OutArg(slotNumber), OutArg(serialNumber), OutArg(firmwareVersion)},
      [&](Simulator& sim, Lock&) -> int {
        const OpenBoard* open = sim.BoardFor(board);
        if (open == nullptr) return sim.BadHandle(board, "board");
        // All seven locations are checked before the first is written, so a refused call leaves
        // every one of them as it was. A caller that wants only the serial number must still pass
        // the other six.
        if (!vendorId || !deviceId || !productId || !busNumber || !slotNumber || !serialNumber ||
            !firmwareVersion) {
          return Fail(VXE_INVALID_ARGUMENT, "every result location is needed");
        }
        const BoardDesc& d = open->board->desc;
        *vendorId = d.vendorId;
        *deviceId = d.deviceId;
        *productId = d.productId;
        *busNumber = d.busNumber;
        *slotNumber = d.slotNumber;
        *serialNumber = d.serial;
        *firmwareVersion = d.firmwareVersion;
        return VX_OK;
      });
}

// Finds the board by name, not by handle, so a program can describe a board it has not opened.
// Both texts are cut to the same `capacity`, so each of the two buffers must have room for that
// many characters.
VXDAAPI int vxDaGetBoardInfo(const char* boardName, char* model, char* secondText,
                             unsigned capacity, VxBoardInfo* info) {
  return DriverCall(
      "vxDaGetBoardInfo",
      {TextArg(boardName), OutArg(model), OutArg(secondText), UnsignedArg(capacity), OutArg(info)},
      [&](Simulator& sim, Lock&) -> int {
        const Board* b = sim.FindBoard(boardName);
        if (b == nullptr) {
          // A null name is replaced in the message, since building a std::string from a null
          // pointer is undefined.
          return Fail(VXE_BOARD_NOT_FOUND,
                      std::string("no board named \"") + (boardName ? boardName : "(null)") + "\"");
        }
        // These checks come before any output is written. They also cover the only cases in which
        // CopyText fails, a null buffer and capacity 0, which is why its results can be ignored
        // below.
        if (model == nullptr || secondText == nullptr || info == nullptr || capacity == 0) {
          return Fail(VXE_INVALID_ARGUMENT, "the two texts and the record are needed");
        }
        CopyText(b->desc.model, model, capacity);
        CopyText(b->desc.text2, secondText, capacity);
        const BoardDesc& d = b->desc;
        // Callers read the record by position, so the order of these words is part of the
        // interface and must stay: words[0] is the serial number, words[1] the number of
        // subsystems in the board's description, and words[7] the slot. A board described with
        // three subsystems gives words[1] = 3.
        const uint32_t words[8] = {d.serial,    static_cast<uint32_t>(d.subsystems.size()),
                                   d.vendorId,  d.deviceId,
                                   d.productId, d.firmwareVersion,
                                   d.busNumber, d.slotNumber};
        for (int i = 0; i < 8; ++i) info->words[i] = words[i];
        return VX_OK;
      });
}

// Needs no board or handle, but still goes through DriverCall: it is logged, can be made to fail
// by an injected fault, and waits for a fill under way.
VXDAAPI int vxDaGetErrorText(int code, char* text, unsigned capacity) {
  return DriverCall(
      "vxDaGetErrorText", {SignedArg(code), OutArg(text), UnsignedArg(capacity)},
      [&](Simulator&, Lock&) -> int { return CopyText(ErrorText(code), text, capacity); });
}

VXDAAPI int vxDaGetCapability(VxSubsystemHandle ss, int capability, int* value) {
  return SubsystemCall("vxDaGetCapability", ss,
                       {HandleArg(ss), SignedArg(capability), OutArg(value)},
                       [&](Subsystem& s) -> int { return s.GetCapability(capability, value); });
}

VXDAAPI int vxDaGetCapabilityValue(VxSubsystemHandle ss, int capability, double* value) {
  return SubsystemCall(
      "vxDaGetCapabilityValue", ss, {HandleArg(ss), SignedArg(capability), OutArg(value)},
      [&](Subsystem& s) -> int { return s.GetCapabilityValue(capability, value); });
}

// Uses DriverCall and looks the handle up itself, because SubsystemCall does not pass the lock on
// to its work, and the lock must be released around the callbacks.
VXDAAPI int vxDaEnumCapabilityValues(VxSubsystemHandle ss, int capability, VxCapValueEnumProc proc,
                                     int64_t userValue) {
  return DriverCall(
      "vxDaEnumCapabilityValues",
      {HandleArg(ss), SignedArg(capability), CallbackArg(proc != nullptr), SignedArg(userValue)},
      [&](Simulator& sim, Lock& lock) -> int {
        const Subsystem* s = sim.SubsystemFor(ss);
        if (s == nullptr) return sim.BadHandle(ss, "subsystem");
        if (proc == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no callback");
        const ValuePairs* values = s->Values(capability);
        // Null and empty differ here: a null list fails with VXE_NO_VALUE, while an empty one
        // returns VX_OK without a single callback.
        if (values == nullptr) {
          return Fail(VXE_NO_VALUE,
                      "capability " + std::to_string(capability) + " has no values to enumerate");
        }
        // The list is copied, not just pointed to: `values` and `s` belong to the engine, and the
        // callback may release the subsystem while the lock is free.
        const ValuePairs copy = *values;
        lock.unlock();
        for (const auto& [first, second] : copy) {
          if (proc(first, second, userValue) == 0) break;
        }
        lock.lock();
        return VX_OK;
      });
}

}  // extern "C"
