// Several host threads create, use and close tasks at once while another thread closes
// whatever it finds, and one thread waits without limit on runs that never end until its
// task is closed under it. Nothing may crash, leak or hang, and every call answers with
// a result its situation allows.
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"

namespace axi::testing_support {
namespace {

constexpr int kRounds = 25;

struct Worker {
  int type;
  int element;
  std::function<std::vector<int>(int* handle)> use;  // the results of one round's calls
};

class SubsystemStressTest : public SimulatedBoardTest {};

TEST_F(SubsystemStressTest, CreateUseAndCloseFromManyThreads) {
  const std::vector<Worker> workers = {
      {AXI_SS_ANALOG_INPUT, 0,
       [](int* h) {
         int count = 0;
         double rate = 0;
         double frequency = 0;
         unsigned divider = 0;
         unsigned char internal = 0;
         return std::vector<int>{
             AxiSelectChannels(&count, h, "0:3", 1, -10.0, 10.0),
             AxiSetTiming(&rate, h, 1, 64, 1000.0, 0, 4, 0),
             AxiClockSettings(h, &frequency, &divider, &internal, 0, 0, 0),
             AxiSetTiming(&rate, h, 0, 16, 500.0, 2, 0, 0),
         };
       }},
      {AXI_SS_ANALOG_OUTPUT, 0,
       [](int* h) {
         int count = 0;
         double rate = 0;
         return std::vector<int>{AxiSelectChannels(&count, h, "0", 1, -10.0, 10.0),
                                 AxiSetTiming(&rate, h, 0, 8, 100.0, 2, 0, 0)};
       }},
      {AXI_SS_DIGITAL_INPUT, 0,
       [](int* h) {
         double value = 0;
         return std::vector<int>{AxiReadDblDataPt(&value, h, 0.0), AxiCheckStatus(h)};
       }},
      // Two threads on one subsystem: creating the second task closes the first.
      {AXI_SS_DIGITAL_OUTPUT, 0,
       [](int* h) {
         const unsigned value = 0x5A;
         return std::vector<int>{AxiWriteU32DataPt(h, 0.0, &value)};
       }},
      {AXI_SS_DIGITAL_OUTPUT, 0,
       [](int* h) {
         const unsigned value = 0xA5;
         return std::vector<int>{AxiWriteU32DataPt(h, 0.0, &value)};
       }},
      {AXI_SS_COUNTER_TIMER, 0,
       [](int* h) {
         int largest = 0;
         int count = 0;
         return std::vector<int>{AxiChannelListProperties(h, &largest, &count),
                                 AxiSubsystemConfig(h)};
       }},
      // Waits without limit on a run that only the closer can end.
      {AXI_SS_COUNTER_TIMER, 1,
       [](int* h) {
         return std::vector<int>{AxiSubsystemConfig(h), AxiSubsystemStart(h),
                                 AxiSubsystemWaitUntilDone(h, 0.0)};
       }},
  };

  std::vector<std::atomic<int>> published(workers.size());
  for (auto& slot : published) slot = 0;
  std::atomic<int> running{static_cast<int>(workers.size())};
  std::mutex unexpectedLock;
  std::vector<std::string> unexpected;
  auto refuse = [&](const std::string& what, int code) {
    std::lock_guard<std::mutex> lock(unexpectedLock);
    unexpected.push_back(what + " answered " + std::to_string(code));
  };
  // Every call may find its task closed (1021); a wait may be ended by the close (1080).
  const std::set<int> allowed = {0, AXI_E_INVALID_TASK, AXI_E_ABORTED};
  // A create may lose a race: replacing a task that the closer is closing answers 1021,
  // and the other creator on the same subsystem may hold it still (driver busy, 6).
  const std::set<int> createRaces = {AXI_E_INVALID_TASK, VXE_BUSY};

  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers.size(); ++w) {
    threads.emplace_back([&, w] {
      for (int round = 0; round < kRounds; ++round) {
        int handle = 0;
        const int created =
            AxiCreateTask(&handle, "SIM0", workers[w].type, workers[w].element, 100);
        if (created != AXI_OK) {
          if (createRaces.count(created) == 0) refuse("create " + std::to_string(w), created);
          continue;
        }
        published[w] = handle;
        const std::vector<int> results = workers[w].use(&handle);
        for (size_t call = 0; call < results.size(); ++call) {
          if (allowed.count(results[call]) == 0) {
            refuse("worker " + std::to_string(w) + " call " + std::to_string(call), results[call]);
          }
        }
        const int closed = AxiCloseTask(&handle);
        if (closed != AXI_OK && closed != AXI_E_INVALID_TASK) refuse("close", closed);
      }
      --running;
    });
  }
  std::thread closer([&] {
    while (running > 0) {
      for (auto& slot : published) {
        int handle = slot.load();
        if (handle == 0) continue;
        const int closed = AxiCloseTask(&handle);
        if (closed != AXI_OK && closed != AXI_E_INVALID_TASK) refuse("closer", closed);
      }
      std::this_thread::yield();
    }
  });
  for (std::thread& thread : threads) thread.join();
  closer.join();
  EXPECT_EQ(std::vector<std::string>{}, unexpected);

  // Everything was given back: the board and every subsystem can be taken again.
  for (const Worker& worker : workers) {
    int handle = 0;
    ASSERT_EQ(AXI_OK, AxiCreateTask(&handle, "SIM0", worker.type, worker.element, 100));
    EXPECT_EQ(AXI_OK, AxiCloseTask(&handle));
  }
}

}  // namespace
}  // namespace axi::testing_support
