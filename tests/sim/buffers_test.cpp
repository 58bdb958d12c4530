// Buffers of the buffer library and the driver's three queues: who owns what when.
#include <cstring>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

// Starts at -1, which no queue can hold, so a call that leaves the out argument alone shows up in
// the comparison. The check is an EXPECT because ASSERT can only be used in functions that return
// void.
int QueueSize(VxSubsystemHandle ss, int queue) {
  int size = -1;
  EXPECT_EQ(vxDaGetQueueSize(ss, queue, &size), 0);
  return size;
}

// The order is ready, done, in process, so {0, 2, 0} in a test below means two buffers in the done
// queue.
std::vector<int> Queues(VxSubsystemHandle ss) {
  return {QueueSize(ss, VX_QUEUE_READY), QueueSize(ss, VX_QUEUE_DONE),
          QueueSize(ss, VX_QUEUE_INPROCESS)};
}

// Takes the number of samples, then the bytes per sample. A failed allocation is reported with the
// driver's error text and returns 0, and the test goes on with that handle.
VxBufferHandle Alloc(unsigned samples, unsigned bytes) {
  VxBufferHandle buffer = 0;
  EXPECT_EQ(vxMemAllocBuffer(0, 0, samples, bytes, &buffer), 0) << vxSimLastError();
  return buffer;
}

}  // namespace

using Buffers = SimTest;

TEST_F(Buffers, AllocationIsRealMemoryWithAValidCount) {
  const VxBufferHandle buffer = Alloc(1000, 4);
  void* data = nullptr;
  ASSERT_EQ(vxMemGetBufferPtr(buffer, &data), 0);
  ASSERT_NE(data, nullptr);
  std::memset(data, 0xA5, 4000);  // the whole buffer is ours to write
  // Starts at a wrong value, so the 0 below must have been written by the call.
  unsigned valid = 99;
  ASSERT_EQ(vxMemGetValidSamples(buffer, &valid), 0);
  EXPECT_EQ(valid, 0u);
  ASSERT_EQ(vxMemSetValidSamples(buffer, 1000), 0);
  ASSERT_EQ(vxMemGetValidSamples(buffer, &valid), 0);
  EXPECT_EQ(valid, 1000u);
  // The count may equal the capacity of 1000 but not pass it.
  EXPECT_EQ(vxMemSetValidSamples(buffer, 1001), VXE_INVALID_ARGUMENT);
  ASSERT_EQ(vxMemFreeBuffer(buffer), 0);
  // The free retired the handle, so a lookup and a second free both report an invalid handle.
  EXPECT_EQ(vxMemGetBufferPtr(buffer, &data), VXE_INVALID_HANDLE);
  EXPECT_EQ(vxMemFreeBuffer(buffer), VXE_INVALID_HANDLE);
}

TEST_F(Buffers, BadAllocationsAreRefused) {
  VxBufferHandle buffer = 0;
  // Each of these four calls has one bad argument: no samples, a sample size of 3, a nonzero first
  // argument, and no place for the handle.
  EXPECT_EQ(vxMemAllocBuffer(0, 0, 0, 2, &buffer), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxMemAllocBuffer(0, 0, 10, 3, &buffer), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxMemAllocBuffer(1, 0, 10, 2, &buffer), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxMemAllocBuffer(0, 0, 10, 2, nullptr), VXE_INVALID_ARGUMENT);
  // 4294967295 samples of 8 bytes need 34359738360 bytes. In 32 bits that product would wrap to
  // 4294967288, so the size has to be worked out in a wider type.
  EXPECT_EQ(vxMemAllocBuffer(0, 0, 4294967295u, 8, &buffer), VXE_NO_MEMORY);
  // None of the refused calls wrote a handle.
  EXPECT_EQ(buffer, 0u);
  void* data = nullptr;
  EXPECT_EQ(vxMemGetBufferPtr(Alloc(1, 2), nullptr), VXE_INVALID_ARGUMENT);
  // A live handle of another kind is no buffer handle either.
  EXPECT_EQ(vxMemGetBufferPtr(Subsystem("SIM0", VX_SS_AI, 0), &data), VXE_INVALID_HANDLE);
}

TEST_F(Buffers, TheDriverHoldsQueuedBuffers) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);  // 16-bit: 2-byte samples
  const VxBufferHandle a = Alloc(100, 2);
  const VxBufferHandle b = Alloc(100, 2);
  ASSERT_EQ(vxDaPutBuffer(ss, a), 0);
  ASSERT_EQ(vxDaPutBuffer(ss, b), 0);
  EXPECT_EQ(Queues(ss), (std::vector<int>{2, 0, 0}));

  // A queued buffer belongs to the driver: the host may not free it, change its count or queue it
  // a second time.
  EXPECT_EQ(vxMemFreeBuffer(a), VXE_BUFFER_NOT_OWNED);
  EXPECT_EQ(vxMemSetValidSamples(a, 10), VXE_BUFFER_NOT_OWNED);
  EXPECT_EQ(vxDaPutBuffer(ss, a), VXE_BUFFER_NOT_OWNED);
  unsigned valid = 0;
  EXPECT_EQ(vxMemGetValidSamples(a, &valid), 0);  // looking is allowed

  // Nonzero at first, to show that an empty done queue writes 0 and still counts as success.
  VxBufferHandle back = 123;
  ASSERT_EQ(vxDaGetBuffer(ss, &back), 0);
  EXPECT_EQ(back, 0u);  // nothing is done yet: no buffer comes back

  // The subsystem was never started, so the flush takes both buffers straight from ready to done.
  ASSERT_EQ(vxDaFlushBuffers(ss), 0);
  EXPECT_EQ(Queues(ss), (std::vector<int>{0, 2, 0}));
  ASSERT_EQ(vxDaGetBuffer(ss, &back), 0);
  EXPECT_EQ(back, a);  // in the order they were queued
  // Taking a back made it the host's again, so it can be freed while the driver still holds b.
  ASSERT_EQ(vxMemFreeBuffer(a), 0);
  ASSERT_EQ(vxDaGetBuffer(ss, &back), 0);
  EXPECT_EQ(back, b);
  EXPECT_EQ(Queues(ss), (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(vxDaPutBuffer(ss, b), 0);  // the host may queue it again
}

TEST_F(Buffers, PutChecksTheSubsystemAndTheSampleSize) {
  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  EXPECT_EQ(vxDaPutBuffer(ai, Alloc(10, 4)), VXE_INVALID_ARGUMENT);  // 16-bit samples are 2 bytes
  EXPECT_EQ(vxDaPutBuffer(Get(board, VX_SS_DIN, 0), Alloc(10, 2)), VXE_NOT_SUPPORTED);
  EXPECT_EQ(vxDaPutBuffer(ai, 0), VXE_INVALID_HANDLE);
  // A subsystem handle in the buffer's place is refused just like 0.
  EXPECT_EQ(vxDaPutBuffer(ai, ai), VXE_INVALID_HANDLE);
  EXPECT_EQ(vxDaPutBuffer(Subsystem("SIM1", VX_SS_AI, 0), Alloc(10, 4)), 0);  // 24-bit: 4 bytes
  int size = 0;
  EXPECT_EQ(vxDaGetQueueSize(ai, 1103, &size), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaGetQueueSize(ai, VX_QUEUE_READY, nullptr), VXE_INVALID_ARGUMENT);
}

// Ready, in process and done count alike: only taking a buffer back makes room.
TEST_F(Buffers, ASubsystemHoldsNoMoreBuffersThanItsLimit) {
  struct Case {
    const char* description;
    int limit;
  };
  // The first description sets no bufferLimit and shows the default of 1024; the second sets its
  // own.
  const Case cases[] = {
      {R"({"clock": "manual", "boards": [{"name": "L", "subsystems": [{"type": 1, "element": 0}]}]})",
       1024},
      {R"({"clock": "manual", "boards": [{"name": "L", "subsystems": [
           {"type": 1, "element": 0, "bufferLimit": 3}]}]})",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    Load(c.description);
    const VxSubsystemHandle ss = Subsystem("L", VX_SS_AO, 0);
    for (int i = 0; i < c.limit; ++i) ASSERT_EQ(vxDaPutBuffer(ss, Alloc(1, 2)), 0) << i;
    ASSERT_EQ(vxDaFlushBuffers(ss), 0);  // all of them to the done queue: still held
    // With a limit of 3, the three puts above succeed and this fourth buffer is refused, although
    // the ready queue is empty by now.
    const VxBufferHandle extra = Alloc(1, 2);
    EXPECT_EQ(vxDaPutBuffer(ss, extra), VXE_NO_MEMORY);
    // The code alone could also mean a failed allocation; the text tells that the limit was the
    // cause.
    EXPECT_NE(std::string(vxSimLastError()).find("limit of"), std::string::npos);
    EXPECT_EQ(vxMemFreeBuffer(extra), 0);  // refused, so still the host's

    VxBufferHandle back = 0;
    // One buffer fewer is held now, so the same one fits in again.
    ASSERT_EQ(vxDaGetBuffer(ss, &back), 0);
    EXPECT_EQ(vxDaPutBuffer(ss, back), 0);
  }
}

TEST_F(Buffers, FlushWaitsForTheRunToStop) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaPutBuffer(ss, Alloc(10, 2)), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  // A running subsystem refuses the flush, and the same call succeeds once the run has been
  // stopped.
  EXPECT_EQ(vxDaFlushBuffers(ss), VXE_BUSY);
  ASSERT_EQ(vxDaStop(ss), 0);
  EXPECT_EQ(vxDaFlushBuffers(ss), 0);
}

TEST_F(Buffers, ReleasingTheSubsystemHandsBuffersBack) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AO, 0);
  const VxBufferHandle buffer = Alloc(10, 2);
  // The count has to be set before the put, since a queued buffer refuses changes.
  ASSERT_EQ(vxMemSetValidSamples(buffer, 10), 0);
  ASSERT_EQ(vxDaPutBuffer(ss, buffer), 0);
  // No flush or get comes first: the release alone ends the driver's ownership.
  ASSERT_EQ(vxDaReleaseDASS(ss), 0);
  unsigned valid = 0;
  ASSERT_EQ(vxMemGetValidSamples(buffer, &valid), 0);
  EXPECT_EQ(valid, 10u);  // an output buffer keeps its contents
  EXPECT_EQ(vxMemFreeBuffer(buffer), 0);
}

TEST_F(Buffers, ResetSubsystemMovesBuffersToDone) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaPutBuffer(ss, Alloc(10, 2)), 0);
  ASSERT_EQ(vxDaResetSubsystem(ss), 0);
  // Unlike a release, a reset keeps hold of the buffer; the host still has to take it from the
  // done queue.
  EXPECT_EQ(Queues(ss), (std::vector<int>{0, 1, 0}));
}
