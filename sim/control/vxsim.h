/* control/: the control interface (vxSim*), this header and its exports, for tests, tools
 * and benchmarks. Its exports may include every other folder; this header only the driver
 * API, since tests and tools include it.
 *
 * Control interface of the simulated driver, exported by vxdaapi64 next to the driver
 * API. Tests and tools use it; the library never does. All functions return 0 or a
 * driver code unless stated. */
#ifndef VXSIM_H
#define VXSIM_H

#include <stddef.h>

#include "vxdaapi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Back to the description in VXSIM_CONFIG or the built-in default; closes every
 * handle, clears faults, outputs and the call log. */
VXDAAPI int vxSimReset(void);
/* Replaces the description (and resets). Bad JSON or an unknown key: non-zero, and the
 * old description stays. */
VXDAAPI int vxSimLoadConfig(const char* json);
/* Text of the last control failure. */
VXDAAPI const char* vxSimLastError(void);
VXDAAPI int vxSimSetCapability(const char* board, int type, int element, int capability,
                               double value);
/* After `skip` calls of `function` that succeed, the next `times` calls return `code`
 * and do nothing else. */
VXDAAPI int vxSimFailCall(const char* function, int code, unsigned skip, unsigned times);
/* Posts a notification as the driver would: lParam = the registered value, wParam = the
 * subsystem handle. Asynchronous, like a posted window message. */
VXDAAPI int vxSimPostMessage(const char* board, int type, int element, unsigned msg);
/* 1 manual, 0 real time; the model time carries on, and clocked runs follow the new
 * clock (on real time, a clock thread of the driver moves them). */
VXDAAPI int vxSimSetClock(int manual);
/* Manual clock: every running subsystem moves that much time forward now, clocked runs
 * in model-time order; their notifications are posted before it returns. VXE_BUSY
 * from inside a notification target. */
VXDAAPI int vxSimAdvance(double seconds);
/* Fixes an input: volts (AI), port value (DIN), count (counter). */
VXDAAPI int vxSimSetInput(const char* board, int type, int element, int channel, double value);
VXDAAPI int vxSimLastOutput(const char* board, int type, int element, int channel, long long* code);
/* How many objects the driver holds for its callers now: open board handles, subsystem
 * handles, allocated buffers (queued to a subsystem or not) and simultaneous-start lists.
 * Any pointer may be null. A caller that closed everything it opened sees zeros. */
VXDAAPI int vxSimLiveObjects(unsigned* boards, unsigned* subsystems, unsigned* buffers,
                             unsigned* lists);
/* Text of the calls since reset; returns the full length. */
VXDAAPI size_t vxSimCallLog(char* buffer, size_t capacity);
VXDAAPI void vxSimClearLog(void);
/* The next `count` calls of vxDaGetRunState on that subsystem report these values in
 * order (and do nothing else); then the real state is reported again. count 0 clears
 * the script. The script stays across vxDaReleaseDASS and ends at reset. */
VXDAAPI int vxSimScriptRunState(const char* board, int type, int element, const int* states,
                                unsigned count);
/* Ends a running subsystem as if the board had finished by itself: the run state
 * becomes idle and nothing is posted (a clocked run's buffer in progress goes to the
 * done queue, as after an abort). VXE_ALREADY_STOPPED when it is not running. */
VXDAAPI int vxSimEndRun(const char* board, int type, int element);
/* An edge at the subsystem's external trigger input: a clocked run waiting for an
 * external start trigger (rising or falling) begins at the next tick it reaches, that
 * tick's scan its first; an input between groups of a triggered scan with an external
 * retrigger begins its next group there; an input that began and has an external
 * reference trigger takes it at that tick. Ignored (and 0) when no run waits for one. */
VXDAAPI int vxSimTrigger(const char* board, int type, int element);
/* From now on, for `seconds` of model time, the buffers the subsystem's run finishes are
 * held back (not in the done queue, not posted), as a scenario's stall does: the ready
 * queue runs dry and an input overruns. Overlapping stalls end with the last. */
VXDAAPI int vxSimStall(const char* board, int type, int element, double seconds);

#ifdef __cplusplus
}
#endif

#endif /* VXSIM_H */
