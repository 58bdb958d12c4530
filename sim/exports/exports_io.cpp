// Exports: notifications, buffer queues, single values and counters. Putting, getting
// and counting buffers go on while a clocked input makes its scans (they touch only the
// ready and done queues and buffers the host owns); the rest wait for it.
#include "exports/call_frame.h"
#include "vxdaapi.h"

using namespace vxsim;

extern "C" {

// The handle goes to SetNotification unresolved, together with the call's lock, which
// SubsystemCall would not hand on.
VXDAAPI int vxDaSetNotificationWindow(VxSubsystemHandle ss, VxNotifyHandle target, int64_t lParam) {
  return DriverCall("vxDaSetNotificationWindow",
                    {HandleArg(ss), TargetArg(target), SignedArg(lParam)},
                    [&](Simulator& sim, Lock& lock) -> int {
                      return sim.SetNotification(lock, ss, target, lParam);
                    });
}

VXDAAPI int vxDaSetWrapMode(VxSubsystemHandle ss, int mode) {
  return SubsystemCall("vxDaSetWrapMode", ss, {HandleArg(ss), SignedArg(mode)},
                       [&](Subsystem& s) -> int { return s.SetWrapMode(mode); });
}

VXDAAPI int vxDaPutBuffer(VxSubsystemHandle ss, VxBufferHandle buffer) {
  return SubsystemCall(
      "vxDaPutBuffer", ss, {HandleArg(ss), HandleArg(buffer)},
      [&](Subsystem& s, Simulator& sim) -> int {
        // SubsystemCall has checked only the subsystem's handle; the buffer's own handle is
        // checked here, before either queue is touched.
        Buffer* b = sim.BufferFor(buffer);
        if (b == nullptr) return sim.BadHandle(buffer, "buffer");
        // Must be read before PutBuffer, which changes the ready queue: what counts is whether the
        // run was waiting when the buffer arrived.
        const bool starved = s.StreamStarved();
        const int result = s.PutBuffer(*b);
        // A run waiting for its buffers goes on once enough are back.
        if (result == VX_OK && starved && s.ready.size() == s.ResumeAt()) {
          // The test is for equality, so the engine is woken at the put that reaches the mark and
          // not again by later ones. With ResumeAt() at 2, a put that leaves one ready buffer
          // wakes nothing, the one that leaves two wakes the engine, and one that leaves three
          // does not.
          sim.engine.Wake(sim);
        }
        return result;
      },
      DuringFill::kGoOn);
}

VXDAAPI int vxDaGetBuffer(VxSubsystemHandle ss, VxBufferHandle* buffer) {
  return SubsystemCall(
      "vxDaGetBuffer", ss, {HandleArg(ss), OutArg(buffer)},
      [&](Subsystem& s) -> int { return s.GetBuffer(buffer); }, DuringFill::kGoOn);
}

// Keeps the default DuringFill::kWait, unlike putting, getting and counting, so the flush starts
// only when no fill is under way.
VXDAAPI int vxDaFlushBuffers(VxSubsystemHandle ss) {
  return SubsystemCall("vxDaFlushBuffers", ss, {HandleArg(ss)},
                       [&](Subsystem& s) -> int { return s.FlushBuffers(); });
}

VXDAAPI int vxDaGetQueueSize(VxSubsystemHandle ss, int queue, int* size) {
  return SubsystemCall(
      "vxDaGetQueueSize", ss, {HandleArg(ss), SignedArg(queue), OutArg(size)},
      [&](Subsystem& s) -> int { return s.GetQueueSize(queue, size); }, DuringFill::kGoOn);
}

VXDAAPI int vxDaGetSingleValue(VxSubsystemHandle ss, int32_t* value, int channel, double gain) {
  return SubsystemCall("vxDaGetSingleValue", ss,
                       {HandleArg(ss), OutArg(value), SignedArg(channel), DoubleArg(gain)},
                       [&](Subsystem& s, Simulator& sim) -> int {
                         // The time is taken here, under the lock and after any wait for a fill,
                         // so the value belongs to the moment the call gets its turn, not to the
                         // moment the host made it.
                         return s.GetSingleValue(value, channel, gain, sim.Now());
                       });
}

// On a board that does not compare levels itself, channel 0 of the analog output with the highest
// element is also the threshold DAC: ThresholdLevel reads it at each look for a start trigger, so
// writing there moves the trigger level.
VXDAAPI int vxDaPutSingleValue(VxSubsystemHandle ss, int32_t value, int channel, double gain) {
  return SubsystemCall("vxDaPutSingleValue", ss,
                       {HandleArg(ss), SignedArg(value), SignedArg(channel), DoubleArg(gain)},
                       [&](Subsystem& s) -> int { return s.PutSingleValue(value, channel, gain); });
}

VXDAAPI int vxDaGetSingleFloatValue(VxSubsystemHandle ss, float* value, int channel, double gain) {
  return SubsystemCall("vxDaGetSingleFloatValue", ss,
                       {HandleArg(ss), OutArg(value), SignedArg(channel), DoubleArg(gain)},
                       [&](Subsystem& s, Simulator& sim) -> int {
                         return s.GetSingleFloatValue(value, channel, gain, sim.Now());
                       });
}

// Like the single-value reads, it passes the time at which the call runs, so a wait for a fill
// counts towards the reading's time.
VXDAAPI int vxDaReadCounter(VxSubsystemHandle ss, uint32_t* count) {
  return SubsystemCall(
      "vxDaReadCounter", ss, {HandleArg(ss), OutArg(count)},
      [&](Subsystem& s, Simulator& sim) -> int { return s.ReadCounter(count, sim.Now()); });
}

}  // extern "C"
