// Small helpers of the clocked-run tests: queue sizes, run state, buffers and their
// samples.
#ifndef TESTS_SIM_STREAM_HELPERS_H
#define TESTS_SIM_STREAM_HELPERS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "vxdaapi.h"
#include "vxmem.h"
#include "vxsim.h"

inline int RunStateOf(VxSubsystemHandle ss) {
  int state = -1;
  EXPECT_EQ(vxDaGetRunState(ss, &state), 0);
  return state;
}

// Sizes of the ready, done and in-process queues.
inline std::vector<int> QueuesOf(VxSubsystemHandle ss) {
  std::vector<int> sizes;
  for (int queue : {VX_QUEUE_READY, VX_QUEUE_DONE, VX_QUEUE_INPROCESS}) {
    int size = -1;
    EXPECT_EQ(vxDaGetQueueSize(ss, queue, &size), 0);
    sizes.push_back(size);
  }
  return sizes;
}

inline VxBufferHandle NewBuffer(unsigned samples, unsigned bytes) {
  VxBufferHandle buffer = 0;
  EXPECT_EQ(vxMemAllocBuffer(0, 0, samples, bytes, &buffer), 0) << vxSimLastError();
  return buffer;
}

inline unsigned ValidOf(VxBufferHandle buffer) {
  unsigned valid = 0;
  EXPECT_EQ(vxMemGetValidSamples(buffer, &valid), 0);
  return valid;
}

// The buffer's first `count` samples as raw words (16 or 32 bits wide).
template <typename Word>
std::vector<Word> WordsOf(VxBufferHandle buffer, unsigned count) {
  void* data = nullptr;
  EXPECT_EQ(vxMemGetBufferPtr(buffer, &data), 0);
  std::vector<Word> words(count);
  if (data != nullptr && count > 0) std::memcpy(words.data(), data, count * sizeof(Word));
  return words;
}

// An output buffer holding `words`, all valid.
template <typename Word>
VxBufferHandle OutputBuffer(const std::vector<Word>& words) {
  const VxBufferHandle buffer = NewBuffer(static_cast<unsigned>(words.size()), sizeof(Word));
  void* data = nullptr;
  EXPECT_EQ(vxMemGetBufferPtr(buffer, &data), 0);
  std::memcpy(data, words.data(), words.size() * sizeof(Word));
  EXPECT_EQ(vxMemSetValidSamples(buffer, static_cast<unsigned>(words.size())), 0);
  return buffer;
}

inline VxBufferHandle TakeDone(VxSubsystemHandle ss) {
  VxBufferHandle buffer = 0;
  EXPECT_EQ(vxDaGetBuffer(ss, &buffer), 0);
  return buffer;
}

#endif
