/* Declarations of the buffer-memory library (VXMEM64) as this library calls it.
 * Buffers are lent to the driver with vxDaPutBuffer and come back through
 * vxDaGetBuffer; a buffer is owned by exactly one party at a time. */
#ifndef VXMEM_H
#define VXMEM_H

#include "vxdaapi.h"

#ifdef _WIN32
#ifdef VXMEM_BUILDING
#define VXMEMAPI __declspec(dllexport)
#else
#define VXMEMAPI __declspec(dllimport)
#endif
#else
#define VXMEMAPI __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* flags and reserved are always 0. */
VXMEMAPI int vxMemAllocBuffer(int flags, int reserved, unsigned samples, unsigned bytesPerSample,
                              VxBufferHandle* buffer);
VXMEMAPI int vxMemGetBufferPtr(VxBufferHandle buffer, void** data);
VXMEMAPI int vxMemSetValidSamples(VxBufferHandle buffer, unsigned samples);
VXMEMAPI int vxMemGetValidSamples(VxBufferHandle buffer, unsigned* samples);
VXMEMAPI int vxMemFreeBuffer(VxBufferHandle buffer);

#ifdef __cplusplus
}
#endif

#endif /* VXMEM_H */
