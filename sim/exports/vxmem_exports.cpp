// VXMEM64: the buffer library. Its buffers are shared state with the driver, so each
// export forwards to the driver core in vxdaapi64.
#include "exports/vxmem_core.h"
#include "vxmem.h"

extern "C" {

VXMEMAPI int vxMemAllocBuffer(int flags, int reserved, unsigned samples, unsigned bytesPerSample,
                              VxBufferHandle* buffer) {
  return vxCoreMemAllocBuffer(flags, reserved, samples, bytesPerSample, buffer);
}

VXMEMAPI int vxMemGetBufferPtr(VxBufferHandle buffer, void** data) {
  return vxCoreMemGetBufferPtr(buffer, data);
}

VXMEMAPI int vxMemSetValidSamples(VxBufferHandle buffer, unsigned samples) {
  return vxCoreMemSetValidSamples(buffer, samples);
}

VXMEMAPI int vxMemGetValidSamples(VxBufferHandle buffer, unsigned* samples) {
  return vxCoreMemGetValidSamples(buffer, samples);
}

VXMEMAPI int vxMemFreeBuffer(VxBufferHandle buffer) {
  return vxCoreMemFreeBuffer(buffer);
}

}  // extern "C"
