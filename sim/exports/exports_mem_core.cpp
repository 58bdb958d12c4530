// The buffer library's calls, run and logged by the driver core under their vxMem names.
// Reading a buffer's pointer and valid count goes on while a clocked input makes its
// scans (the count changes only under the lock); the rest wait for it.
#include <string>

#include "exports/call_frame.h"
#include "exports/vxmem_core.h"

using namespace vxsim;

extern "C" {

VXCORE_API int vxCoreMemAllocBuffer(int flags, int reserved, unsigned samples,
                                    unsigned bytesPerSample, VxBufferHandle* buffer) {
  return DriverCall("vxMemAllocBuffer",
                    {SignedArg(flags), SignedArg(reserved), UnsignedArg(samples),
                     UnsignedArg(bytesPerSample), OutArg(buffer)},
                    [&](Simulator& sim, Lock&) -> int {
                      return sim.AllocBuffer(flags, reserved, samples, bytesPerSample, buffer);
                    });
}

VXCORE_API int vxCoreMemGetBufferPtr(VxBufferHandle buffer, void** data) {
  return DriverCall(
      "vxMemGetBufferPtr", {HandleArg(buffer), OutArg(data)},
      [&](Simulator& sim, Lock&) -> int {
        const Buffer* b = sim.BufferFor(buffer);
        if (b == nullptr) return sim.BadHandle(buffer, "buffer");
        if (data == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the pointer");
        *data = b->data.get();
        return VX_OK;
      },
      DuringFill::kGoOn);
}

VXCORE_API int vxCoreMemSetValidSamples(VxBufferHandle buffer, unsigned samples) {
  return DriverCall(
      "vxMemSetValidSamples", {HandleArg(buffer), UnsignedArg(samples)},
      [&](Simulator& sim, Lock&) -> int {
        Buffer* b = sim.BufferFor(buffer);
        if (b == nullptr) return sim.BadHandle(buffer, "buffer");
        if (b->holder != nullptr) {
          return Fail(VXE_BUFFER_NOT_OWNED, sim.handles.Name(buffer) + " is queued to the driver");
        }
        if (samples > b->samples) {
          return Fail(VXE_INVALID_ARGUMENT,
                      "the buffer holds only " + std::to_string(b->samples) + " samples");
        }
        b->valid = samples;
        return VX_OK;
      });
}

VXCORE_API int vxCoreMemGetValidSamples(VxBufferHandle buffer, unsigned* samples) {
  return DriverCall(
      "vxMemGetValidSamples", {HandleArg(buffer), OutArg(samples)},
      [&](Simulator& sim, Lock&) -> int {
        const Buffer* b = sim.BufferFor(buffer);
        if (b == nullptr) return sim.BadHandle(buffer, "buffer");
        if (samples == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the count");
        *samples = b->valid;
        return VX_OK;
      },
      DuringFill::kGoOn);
}

VXCORE_API int vxCoreMemFreeBuffer(VxBufferHandle buffer) {
  return DriverCall("vxMemFreeBuffer", {HandleArg(buffer)},
                    [&](Simulator& sim, Lock&) -> int { return sim.FreeBuffer(buffer); });
}

}  // extern "C"
