// Buffer operations of the driver core, exported by vxdaapi64 for VXMEM64 only: the
// buffer library shares its buffers (ownership, queues, call log) with the driver, so
// VXMEM64's exports forward here. Not for any other caller.
#ifndef VXSIM_VXMEM_CORE_H
#define VXSIM_VXMEM_CORE_H

#include "vxdaapi.h"

#ifdef _WIN32
#ifdef VXMEM_BUILDING_CORE
#define VXCORE_API __declspec(dllexport)
#else
#define VXCORE_API __declspec(dllimport)
#endif
#else
#define VXCORE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

VXCORE_API int vxCoreMemAllocBuffer(int flags, int reserved, unsigned samples,
                                    unsigned bytesPerSample, VxBufferHandle* buffer);
VXCORE_API int vxCoreMemGetBufferPtr(VxBufferHandle buffer, void** data);
VXCORE_API int vxCoreMemSetValidSamples(VxBufferHandle buffer, unsigned samples);
VXCORE_API int vxCoreMemGetValidSamples(VxBufferHandle buffer, unsigned* samples);
VXCORE_API int vxCoreMemFreeBuffer(VxBufferHandle buffer);

#ifdef __cplusplus
}
#endif

#endif
