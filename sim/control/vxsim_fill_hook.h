/* Test hooks of the simulated driver, beside its control interface (vxsim.h): a look at
 * the moment a clocked input makes a block of its scans with the driver's lock released.
 * Exported by vxdaapi64 like the control calls; tools and the library never use them. */
#ifndef VXSIM_FILL_HOOK_H
#define VXSIM_FILL_HOOK_H

#include "vxdaapi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A clocked input makes the bulk of its scans with the driver's lock released; calls
 * that could disturb that wait until it is done, queries of a running acquisition go
 * on. For tests: `hook(context)` is called on the thread making the scans, with the lock
 * released, each time it is about to make such a block (null: no hook). The hook must
 * not make calls that wait for the block itself; other threads may. */
VXDAAPI int vxSimSetFillHook(void (*hook)(void* context), void* context);
/* How many calls are waiting now for such a block to be made. */
VXDAAPI int vxSimFillWaiters(unsigned* waiting);

#ifdef __cplusplus
}
#endif

#endif /* VXSIM_FILL_HOOK_H */
