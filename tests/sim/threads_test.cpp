// Many threads using the driver at once: every call keeps its meaning and nothing is
// lost or corrupted.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"

using Threads = SimTest;

// Four workers drive one subsystem each, while a fifth thread changes simulator settings beneath
// them. Workers only add to an atomic tally, which is checked once all of them have been joined.
TEST_F(Threads, ConcurrentCallsOnSeparateSubsystemsAndSharedBuffers) {
  constexpr int kRounds = 200;
  const VxBoardHandle board = Open("SIM0");
  const std::pair<int, int> subsystems[] = {
      {VX_SS_AI, 0}, {VX_SS_AO, 0}, {VX_SS_CT, 0}, {VX_SS_DOUT, 0}};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (const auto& [type, element] : subsystems) {
    // The init-captures copy type and element, since C++17 lets no lambda capture a structured
    // binding by name.
    threads.emplace_back([&, type = type, element = element] {
      for (int round = 0; round < kRounds; ++round) {
        VxSubsystemHandle ss = 0;
        if (vxDaGetDASS(board, type, element, &ss) != 0) ++failures;
        int bits = 0;
        if (vxDaGetResolution(ss, &bits) != 0 || bits <= 0) ++failures;
        if (vxDaConfig(ss) != 0 || vxDaStart(ss) != 0 || vxDaStop(ss) != 0) ++failures;
        if (type == VX_SS_AI || type == VX_SS_AO) {
          VxBufferHandle buffer = 0;
          if (vxMemAllocBuffer(0, 0, 64, 2, &buffer) != 0) ++failures;
          // The subsystem is already stopped here, so the flush hands the queued buffer straight
          // back. No other worker uses this subsystem, so the buffer taken next must be the one
          // just put.
          if (vxDaPutBuffer(ss, buffer) != 0 || vxDaFlushBuffers(ss) != 0) ++failures;
          VxBufferHandle back = 0;
          if (vxDaGetBuffer(ss, &back) != 0 || back != buffer) ++failures;
          if (vxMemFreeBuffer(buffer) != 0) ++failures;
        }
        if (vxDaReleaseDASS(ss) != 0) ++failures;
      }
    });
  }
  // This thread makes no release call, so it leaves the count taken from the log below unchanged.
  threads.emplace_back([&] {
    for (int round = 0; round < kRounds; ++round) {
      vxSimCallLog(nullptr, 0);
      vxSimSetCapability("SIM0", VX_SS_AI, 0, 500, round);
      char text[64];
      if (vxDaGetErrorText(VXE_BUSY, text, sizeof text) != 0) ++failures;
    }
  });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  // Each of the four workers made the same calls per round; the log holds all of them.
  const std::string log = Log();
  size_t releases = 0;
  for (size_t at = log.find("vxDaReleaseDASS("); at != std::string::npos;
       at = log.find("vxDaReleaseDASS(", at + 1)) {
    ++releases;
  }
  // 4 workers times 200 rounds gives 800 entries; a lost or garbled one would lower the count.
  EXPECT_EQ(releases, 4u * kRounds);
}

#ifndef _WIN32

namespace {

// Deriving from the driver's target type lets Count cast the pointer it receives back to reach the
// counter, which is atomic because two threads post.
struct CountingTarget : VxNotifyTarget {
  std::atomic<int> posts{0};
};

void Count(VxNotifyTarget* t, unsigned, uint64_t, int64_t) {
  ++static_cast<CountingTarget*>(t)->posts;
}

}  // namespace

TEST_F(Threads, PostingWhileTheHostRegistersAndReleases) {
  CountingTarget target;
  target.post = Count;
  std::atomic<bool> stop{false};
  // Results are ignored, as a post may find no target registered at that moment.
  std::thread poster([&] {
    while (!stop) vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE);
  });
  const VxBoardHandle board = Open("SIM0");
  for (int round = 0; round < 300; ++round) {
    VxSubsystemHandle ss = 0;
    ASSERT_EQ(vxDaGetDASS(board, VX_SS_AI, 0, &ss), 0);
    ASSERT_EQ(vxDaSetNotificationWindow(ss, &target, round), 0);
    ASSERT_EQ(vxDaReleaseDASS(ss), 0);
    // Released: from here on the target must not be called any more.
    const int before = target.posts;
    // A post from the other thread still under way after the release would also move the counter.
    EXPECT_EQ(vxSimPostMessage("SIM0", VX_SS_AI, 0, VX_MSG_BUFFER_DONE), VXE_NO_NOTIFY_TARGET);
    EXPECT_EQ(target.posts, before);
  }
  // Must precede the join, or the poster would loop forever.
  stop = true;
  poster.join();
}

#endif
