// A clocked input makes the bulk of its scans with the driver's lock released: the
// queries a host makes during a run go on meanwhile, every call that could disturb the
// scans being made waits until they are done, and the samples are what they always were.
// A hook the driver calls just before it makes such a block lets a test act at that
// moment, on the thread making it.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"
#include "stream_helpers.h"
#include "vxsim_fill_hook.h"

namespace {

constexpr double kTick = 0.001;   // the default 1 kHz clock
constexpr unsigned kScans = 400;  // per buffer, two channels

// Channel 0 counts 0, 1, 2...; channel 1 counts 100, 110, 120...
std::string Board(const char* clock) {
  return std::string(R"({"clock": ")") + clock +
         R"(", "speed": 0, "boards": [{"name": "A", "subsystems": [
  {"type": 0, "element": 0, "channels": 2, "signals": {
     "0": {"shape": "ramp", "start": 0, "step": 1},
     "1": {"shape": "ramp", "start": 100, "step": 10}}}]}]})";
}

// Channel list (0, 1) for scans first .. first + count - 1.
std::vector<uint16_t> Ramps(unsigned first, unsigned count) {
  std::vector<uint16_t> codes;
  for (unsigned k = first; k < first + count; ++k) {
    codes.push_back(static_cast<uint16_t>(k));
    codes.push_back(static_cast<uint16_t>(100 + 10 * k));
  }
  return codes;
}

// The driver's fill hook, calling `action` the first time only.
struct FillProbe {
  std::function<void()> action;
  std::atomic<int> calls{0};

  static void Run(void* self) {
    auto* probe = static_cast<FillProbe*>(self);
    if (probe->calls.fetch_add(1) == 0 && probe->action) probe->action();
  }
};

// On the filling thread: returns once `caller` is waiting for the block, or has
// returned (which it must not do before the block is made).
void AwaitFillWaiter(const std::atomic<bool>& returned) {
  unsigned waiting = 0;
  while (!returned && waiting == 0) {
    ASSERT_EQ(vxSimFillWaiters(&waiting), 0);
    std::this_thread::yield();
  }
  EXPECT_FALSE(returned) << "the call went ahead while scans were being made";
}

constexpr auto kBound = std::chrono::seconds(10);

class UnlockedFill : public SimTest {
 protected:
  void TearDown() override { vxSimSetFillHook(nullptr, nullptr); }

  // Two buffers of kScans scans queued, the input configured and started.
  void StartRun(const char* clock) {
    Load(Board(clock));
    ss_ = Subsystem("A", VX_SS_AI, 0);
    ASSERT_EQ(vxDaSetChannelListSize(ss_, 2), 0);
    ASSERT_EQ(vxDaSetChannelListEntry(ss_, 1, 1), 0);
    buffers_.clear();
    for (int i = 0; i < 2; ++i) {
      buffers_.push_back(NewBuffer(2 * kScans, 2));
      ASSERT_EQ(vxDaPutBuffer(ss_, buffers_.back()), 0);
    }
    ASSERT_EQ(vxDaConfig(ss_), 0);
    ASSERT_EQ(vxSimSetFillHook(&FillProbe::Run, &probe_), 0);
    ASSERT_EQ(vxDaStart(ss_), 0);
  }

  // Ticks 0 .. 300 are one batch: scans 0 .. 299 made as one block (the FIFO holds 300).
  void AdvanceOneBlock() {
    ASSERT_EQ(vxSimAdvance(300 * kTick), 0);
    ASSERT_EQ(probe_.calls.load(), 1);
  }

  FillProbe probe_;
  VxSubsystemHandle ss_ = 0;
  std::vector<VxBufferHandle> buffers_;
};

}  // namespace

TEST_F(UnlockedFill, QueriesOfARunningInputGoOnWhileItsScansAreMade) {
  ASSERT_NO_FATAL_FAILURE(StartRun("manual"));
  const VxBufferHandle extra = NewBuffer(2 * kScans, 2);
  struct Seen {
    int state = -1, flow = -1;
    std::vector<int> queues, queuesAfterPut;
    unsigned valid = 1, waiting = 1, buffers = 0;
    void* data = nullptr;
    VxBufferHandle done = 1;
    int put = -1;
  } seen;
  std::future<void> queries;
  probe_.action = [&] {
    queries = std::async(std::launch::async, [&] {
      seen.state = RunStateOf(ss_);
      EXPECT_EQ(vxDaGetDataFlow(ss_, &seen.flow), 0);
      seen.queues = QueuesOf(ss_);
      seen.valid = ValidOf(buffers_[0]);
      EXPECT_EQ(vxMemGetBufferPtr(buffers_[0], &seen.data), 0);
      seen.done = TakeDone(ss_);
      seen.put = vxDaPutBuffer(ss_, extra);
      seen.queuesAfterPut = QueuesOf(ss_);
      EXPECT_EQ(vxSimLiveObjects(nullptr, nullptr, &seen.buffers, nullptr), 0);
      EXPECT_EQ(vxSimFillWaiters(&seen.waiting), 0);
    });
    EXPECT_EQ(queries.wait_for(kBound), std::future_status::ready)
        << "a query waited for the scans being made";
  };
  AdvanceOneBlock();
  queries.get();
  EXPECT_EQ(seen.state, VX_RUNSTATE_RUNNING);
  EXPECT_EQ(seen.flow, VX_DATAFLOW_CONTINUOUS);
  EXPECT_EQ(seen.queues, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(seen.valid, 0u);  // the block is counted once it is made
  EXPECT_NE(seen.data, nullptr);
  EXPECT_EQ(seen.done, 0u);
  EXPECT_EQ(seen.put, 0);
  EXPECT_EQ(seen.queuesAfterPut, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(seen.buffers, 3u);
  EXPECT_EQ(seen.waiting, 0u);
  EXPECT_EQ(ValidOf(buffers_[0]), 600u);
  EXPECT_EQ(WordsOf<uint16_t>(buffers_[0], 600), Ramps(0, 300));
}

TEST_F(UnlockedFill, CallsThatCouldDisturbTheScansWaitUntilTheyAreMade) {
  struct Case {
    const char* name;
    std::function<int()> call;
    int result;
    std::function<void()> after;
  };
  // The block of scans 0 .. 299 is whole in the buffer in process.
  auto whole = [&] {
    EXPECT_EQ(ValidOf(buffers_[0]), 600u);
    EXPECT_EQ(WordsOf<uint16_t>(buffers_[0], 600), Ramps(0, 300));
  };
  auto nothingLive = [&] {
    unsigned boards = 1, subsystems = 1, buffers = 1, lists = 1;
    EXPECT_EQ(vxSimLiveObjects(&boards, &subsystems, &buffers, &lists), 0);
    EXPECT_EQ(boards + subsystems + buffers + lists, 0u);
  };
  const Case cases[] = {
      {"abort", [&] { return vxDaAbort(ss_); }, 0,
       [&] {
         EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
         EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 1, 0}));
         EXPECT_EQ(TakeDone(ss_), buffers_[0]);
         whole();
       }},
      {"stop", [&] { return vxDaStop(ss_); }, 0,
       [&] {
         whole();
         ASSERT_EQ(vxSimAdvance(200 * kTick), 0);  // the buffer in process is finished
         EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
         EXPECT_EQ(TakeDone(ss_), buffers_[0]);
         EXPECT_EQ(WordsOf<uint16_t>(buffers_[0], 2 * kScans), Ramps(0, kScans));
       }},
      {"flush", [&] { return vxDaFlushBuffers(ss_); }, VXE_BUSY, whole},
      {"free the buffer in process", [&] { return vxMemFreeBuffer(buffers_[0]); },
       VXE_BUFFER_NOT_OWNED, whole},
      {"release", [&] { return vxDaReleaseDASS(ss_); }, 0,
       [&] {
         unsigned subsystems = 1;
         EXPECT_EQ(vxSimLiveObjects(nullptr, &subsystems, nullptr, nullptr), 0);
         EXPECT_EQ(subsystems, 0u);
         whole();  // back with the host, as far as it was filled
       }},
      {"reset", [&] { return vxSimReset(); }, 0, nothingLive},
      {"load", [&] { return vxSimLoadConfig(Board("manual").c_str()); }, 0, nothingLive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe_.calls = 0;
    ASSERT_NO_FATAL_FAILURE(StartRun("manual"));
    std::atomic<bool> returned{false};
    int result = -1;
    std::thread caller;
    probe_.action = [&] {
      caller = std::thread([&] {
        result = c.call();
        returned = true;
      });
      AwaitFillWaiter(returned);
    };
    AdvanceOneBlock();
    caller.join();
    EXPECT_EQ(result, c.result);
    c.after();
    ASSERT_EQ(vxSimReset(), 0);
    ASSERT_EQ(vxSimSetClock(1), 0);
  }
}

TEST_F(UnlockedFill, TheClockThreadLetsQueriesInAndAnAbortWaitsForItsBlock) {
  // Speed 0: the clock thread fills the buffers as fast as they come back; here nobody
  // gives them back, and the host aborts while the first block is being made.
  std::promise<void> filling;
  std::promise<void> queriesDone;
  std::future<void> queried = queriesDone.get_future();
  std::atomic<bool> returned{false};
  probe_.action = [&] {
    filling.set_value();
    EXPECT_EQ(queried.wait_for(kBound), std::future_status::ready)
        << "a query waited for the scans being made";
    AwaitFillWaiter(returned);
  };
  ASSERT_NO_FATAL_FAILURE(StartRun("realtime"));
  ASSERT_EQ(filling.get_future().wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_RUNNING);
  EXPECT_EQ(QueuesOf(ss_), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(ValidOf(buffers_[0]), 0u);
  EXPECT_EQ(TakeDone(ss_), 0u);
  queriesDone.set_value();
  EXPECT_EQ(vxDaAbort(ss_), 0);
  returned = true;
  EXPECT_EQ(RunStateOf(ss_), VX_RUNSTATE_IDLE);
  // Whatever the thread made before the abort got in, the ramps run on unbroken.
  std::vector<uint16_t> words;
  for (VxBufferHandle b = TakeDone(ss_); b != 0; b = TakeDone(ss_)) {
    const std::vector<uint16_t> more = WordsOf<uint16_t>(b, ValidOf(b));
    words.insert(words.end(), more.begin(), more.end());
  }
  ASSERT_GE(words.size(), 2u * (kScans - 1));  // at least the first block
  EXPECT_EQ(words, Ramps(0, static_cast<unsigned>(words.size() / 2)));
}
