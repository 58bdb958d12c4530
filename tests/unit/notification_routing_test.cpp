// Driver notifications end to end inside the library: posted by the simulated driver or
// straight to a notification window, routed to the owning task (by lParam or by
// subsystem handle), dispatched to the subsystem's handlers on the window's thread, and
// the run-time errors they leave for the host's next status check. Every wait is for a
// condition a handler makes true, bounded so that a fault fails instead of hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "axi/axi.h"
#include "base/trace.h"
#include "interface/library.h"
#include "platform/message_window.h"
#include "subsystem/subsystem.h"
#include "support/post_to_window.h"
#include "task/device_registry.h"
#include "task/message_routing.h"
#include "task/task.h"
#include "task/task_registry.h"
#include "vxdaapi.h"
#include "vxsim.h"

namespace axi {
namespace {

using platform::MessageWindow;

constexpr auto kWaitBound = std::chrono::seconds(10);
constexpr const char* kWindowClass = "AxiRoutingTestWindow";
const std::string kEntering = "Entering AxTask::HandleMessage\n\n";
const std::string kExiting = "Exiting AxTask::HandleMessage\n\n";
const std::string kDefault = "Received message in default handler\n";

int64_t AsLParam(AxTask* task) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(task));
}

// Posts to a notification window the way the driver does on each platform.
bool Post(const MessageWindow& window, unsigned msg, uint64_t wParam, int64_t lParam) {
  return test_support::PostToWindow(window, msg, wParam, lParam);
}

// Every trace line, with a wait for a line to have been formed a number of times.
class TraceWatch {
 public:
  TraceWatch() { SetTraceObserver(&TraceWatch::Observe, this); }
  ~TraceWatch() { SetTraceObserver(nullptr, nullptr); }

  bool WaitForCount(const std::string& line, int count) {
    std::unique_lock<std::mutex> hold(m_Mutex);
    return m_Changed.wait_for(hold, kWaitBound, [&] { return CountLocked(line) >= count; });
  }
  int Count(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_Mutex);
    return CountLocked(line);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(m_Mutex);
    return m_Lines;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_Mutex);
    m_Lines.clear();
  }

 private:
  static void Observe(const std::string& line, void* context) {
    auto* self = static_cast<TraceWatch*>(context);
    std::lock_guard<std::mutex> hold(self->m_Mutex);
    self->m_Lines.push_back(line);
    self->m_Changed.notify_all();
  }
  int CountLocked(const std::string& line) const {
    int count = 0;
    for (const std::string& seen : m_Lines) count += seen == line ? 1 : 0;
    return count;
  }

  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::vector<std::string> m_Lines;  // guarded by m_Mutex
};

// What a ProbeSubsystem's handlers saw, shared with the test.
struct Probe {
  struct Call {
    unsigned msg;
    uint64_t wParam;
    uint32_t threadId;
  };
  static constexpr uint64_t kThrow = 0xBAD;  // a handler given this wParam throws

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Call> calls;  // handled messages, in order
  int entered = 0;          // handler calls begun, also those that throw or block
  unsigned blockOn = 0;     // a handler for this id waits until `released`
  bool released = false;    //
  bool destroyed = false;   // the subsystem's destructor has run
  bool freedWhileHandling = false;
  bool blockTimedOut = false;

  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, kWaitBound, [&] { return calls.size() >= count; });
  }
  bool WaitEntered(int count) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, kWaitBound, [&] { return entered >= count; });
  }
  void Release() {
    std::lock_guard<std::mutex> hold(mutex);
    released = true;
    changed.notify_all();
  }
};

// A subsystem whose six handlers record what reaches them (and can throw or block).
class ProbeSubsystem : public AxSubsystem {
 public:
  ProbeSubsystem(AxTask* task, Probe* probe) : AxSubsystem(task), m_Probe(probe) {}
  ~ProbeSubsystem() override {
    std::lock_guard<std::mutex> hold(m_Probe->mutex);
    m_Probe->destroyed = true;
  }

  void BufferDoneHandler(unsigned m, uint64_t w, int64_t) override { Record(m, w); }
  void ErrorHandler(unsigned m, uint64_t w, int64_t) override { Record(m, w); }
  void QueueDoneHandler(unsigned m, uint64_t w, int64_t) override { Record(m, w); }
  void QueueStoppedHandler(unsigned m, uint64_t w, int64_t) override { Record(m, w); }
  void IoCompleteHandler(unsigned m, uint64_t w, int64_t) override { Record(m, w); }
  void MeasureDoneHandler(unsigned m, uint64_t w, int64_t) override { Record(m, w); }

 private:
  void Record(unsigned msg, uint64_t wParam) {
    std::unique_lock<std::mutex> hold(m_Probe->mutex);
    ++m_Probe->entered;
    m_Probe->changed.notify_all();
    if (wParam == Probe::kThrow) throw std::runtime_error("handler failure");
    if (msg == m_Probe->blockOn) {
      // Bounded, so that a fault fails the test instead of hanging it.
      if (!m_Probe->changed.wait_for(hold, kWaitBound, [&] { return m_Probe->released; })) {
        m_Probe->blockTimedOut = true;
      }
      m_Probe->freedWhileHandling = m_Probe->destroyed;
    }
    m_Probe->calls.push_back(Probe::Call{msg, wParam, platform::CurrentThreadId()});
    m_Probe->changed.notify_all();
  }

  Probe* m_Probe;
};

class NotificationRoutingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vxSimReset(), 0);
    ASSERT_EQ(MessageWindow::LiveThreadCount(), 0);
  }
  void TearDown() override {
    for (int handle : m_Tasks) AxiCloseTask(&handle);
    m_Probes.clear();  // after their subsystems
    EXPECT_EQ(MessageWindow::LiveThreadCount(), 0);
    EXPECT_EQ(Tasks().Count(), 0);
    EXPECT_EQ(Devices().Count(), 0);
    vxSimReset();
  }

  int Create(int type, int element = 0, const char* board = "SIM0") {
    int handle = 0;
    EXPECT_EQ(AxiCreateTask(&handle, board, type, element, AXI_INPUT_SINGLE_ENDED), AXI_OK);
    m_Tasks.push_back(handle);
    return handle;
  }

  static VxSubsystemHandle SubsystemOf(int handle) {
    TaskRef task = Tasks().Acquire(handle);
    return task ? task->SubsystemHandle() : 0;
  }

  struct ProbeTask {
    AxTask* task;
    int handle;
    Probe* probe;  // lives until the task is closed
  };

  // A task on SIM0's counter/timer 0 whose subsystem is a ProbeSubsystem, recorded in
  // both registries as task creation records a task, so that routing finds it by lParam
  // and by subsystem handle; closed through AxiCloseTask.
  ProbeTask CreateProbeTask() {
    m_Probes.push_back(std::make_unique<Probe>());
    Probe* probe = m_Probes.back().get();
    DeviceRegistry& devices = Devices();
    const int opened = devices.OpenBoard("SIM0");
    EXPECT_TRUE(opened == AXI_OK || opened == AXI_E_BOARD_ALREADY_OPEN) << opened;
    const VxBoardHandle board =
        devices.WithLock([&] { return devices.BoardHandleAt(devices.IndexOfName("SIM0")); });
    VxSubsystemHandle subsystem = 0;
    EXPECT_EQ(vxDaGetDASS(board, VX_SS_CT, 0, &subsystem), 0);
    auto* task = new AxTask();
    int handle = 0;
    EXPECT_EQ(Tasks().Register(task, &handle), AXI_OK);
    task->SetHandles(board, subsystem, handle);
    EXPECT_EQ(task->AdoptSubsystem(std::make_unique<ProbeSubsystem>(task, probe)), 0);
    devices.WithLock([&] {
      devices.AddSubsystem(devices.IndexOfName("SIM0"), AXI_SS_COUNTER_TIMER, subsystem, task,
                           handle, 0);
    });
    m_Tasks.push_back(handle);
    return ProbeTask{task, handle, probe};
  }

 private:
  std::vector<int> m_Tasks;
  std::vector<std::unique_ptr<Probe>> m_Probes;
};

// ---- Run-time errors and the status check ----

struct ErrorCase {
  std::vector<unsigned> messages;
  int pending;             // what the next status check reports
  const char* errorTrace;  // traced after "*** RUNTIME ERROR ****" for the last message
};

TEST_F(NotificationRoutingTest, RuntimeErrorsAreReportedOnceByTheNextStatusCheck) {
  const ErrorCase cases[] = {
      {{VX_MSG_OVERFLOW_ERROR}, AXI_E_FIFO_OVERFLOW, "****** FIFO OVERFLOW ERROR ****\n"},
      {{VX_MSG_UNDERFLOW_ERROR}, AXI_E_FIFO_UNDERFLOW, "****** FIFO UNDERFLOW ERROR ****\n"},
      {{VX_MSG_TRIGGER_ERROR}, AXI_E_TRIGGER_ERROR, "****** FIFO TRIGGER ERROR ****\n"},
      // Before the host looks, a later error replaces an earlier one.
      {{VX_MSG_TRIGGER_ERROR, VX_MSG_DEVICE_ERROR},
       AXI_E_DEVICE_ERROR,
       "****** FIFO DEVICE ERROR ****\n"},
  };
  TraceWatch traces;
  for (const int type : {AXI_SS_ANALOG_INPUT, AXI_SS_ANALOG_OUTPUT}) {
    int task = Create(type);
    for (const ErrorCase& c : cases) {
      traces.Clear();
      for (unsigned msg : c.messages) ASSERT_EQ(vxSimPostMessage("SIM0", type, 0, msg), 0);
      ASSERT_TRUE(traces.WaitForCount(kExiting, static_cast<int>(c.messages.size())))
          << "type " << type << ", message " << c.messages.back();
      EXPECT_EQ(traces.Count("*** RUNTIME ERROR ****\n"), static_cast<int>(c.messages.size()));
      EXPECT_EQ(traces.Count(c.errorTrace), 1);
      EXPECT_EQ(AxiCheckStatus(&task), c.pending) << "type " << type;
      EXPECT_EQ(AxiCheckStatus(&task), AXI_OK) << "type " << type;
    }
  }
}

// ---- Messages that only trace ----

struct TraceOnlyCase {
  unsigned message;
  std::vector<std::string> traces;  // between entering and exiting HandleMessage
};

TEST_F(NotificationRoutingTest, MessagesWithoutARoleOnlyTrace) {
  const TraceOnlyCase cases[] = {
      {VX_MSG_1129, {kDefault}},
      {VX_MSG_MEASURE_DONE, {"*** MeasureDoneHandler ****\n", kDefault}},  // by subsystem handle
      {VX_MSG_1135, {kDefault}},                                           // by subsystem handle
      {VX_MSG_1137, {kDefault}},
  };
  int task = Create(AXI_SS_ANALOG_INPUT);
  ASSERT_EQ(AxiSubsystemConfig(&task), AXI_OK);
  TraceWatch traces;
  for (const TraceOnlyCase& c : cases) {
    traces.Clear();
    ASSERT_EQ(vxSimPostMessage("SIM0", AXI_SS_ANALOG_INPUT, 0, c.message), 0);
    ASSERT_TRUE(traces.WaitForCount(kExiting, 1)) << c.message;
    std::vector<std::string> expected = {kEntering};
    expected.insert(expected.end(), c.traces.begin(), c.traces.end());
    expected.push_back(kExiting);
    EXPECT_EQ(traces.Lines(), expected) << c.message;
    {
      TaskRef held = Tasks().Acquire(task);
      ASSERT_TRUE(held);
      EXPECT_EQ(held->Subsystem()->State(), SubsystemState::Configured) << c.message;
    }
    EXPECT_EQ(AxiCheckStatus(&task), AXI_OK) << c.message;
  }
}

// Counter/timers have no window of their own: one registered for the test shows that
// I/O complete, routed by subsystem handle, reaches the base handler, and that a handle
// the registry does not hold is dropped.
TEST_F(NotificationRoutingTest, IoCompleteOnACounterSetsItsState) {
  int task = Create(AXI_SS_COUNTER_TIMER);
  ASSERT_EQ(AxiSubsystemConfig(&task), AXI_OK);
  const VxSubsystemHandle subsystem = SubsystemOf(task);
  ASSERT_EQ(vxSimSetCapability("SIM0", VX_SS_CT, 0, VX_CAP_NOTIFICATIONS, 1), 0);
  TraceWatch traces;
  {
    MessageWindow window(kWindowClass, &RouteNotification, nullptr);
    ASSERT_FALSE(window.Failed()) << window.ErrorText();
    ASSERT_EQ(vxDaSetNotificationWindow(subsystem, window.NotifyHandle(), 0), 0);
    ASSERT_TRUE(Post(window, VX_MSG_IO_COMPLETE, subsystem + 0x1000, 0));  // nobody's
    ASSERT_EQ(vxSimPostMessage("SIM0", VX_SS_CT, 0, VX_MSG_IO_COMPLETE), 0);
    ASSERT_TRUE(traces.WaitForCount(kExiting, 1));
    ASSERT_EQ(vxDaSetNotificationWindow(subsystem, nullptr, 0), 0);
  }
  const std::vector<std::string> expected = {kEntering, "*** IoCompleteHandler ****\n", kDefault,
                                             kExiting};
  EXPECT_EQ(traces.Lines(), expected);
  {
    TaskRef held = Tasks().Acquire(task);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Subsystem()->State(), SubsystemState::IoComplete);
  }
  EXPECT_EQ(AxiCheckStatus(&task), AXI_OK);
}

TEST_F(NotificationRoutingTest, TaskWithoutSubsystemDropsTheMessage) {
  AxTask bare;
  TraceWatch traces;
  {
    MessageWindow window(kWindowClass, &RouteNotification, nullptr);
    ASSERT_FALSE(window.Failed()) << window.ErrorText();
    ASSERT_TRUE(Post(window, VX_MSG_BUFFER_DONE, 0, AsLParam(&bare)));
    ASSERT_TRUE(traces.WaitForCount("No subsystem to pass message to\n", 1));
  }  // the window's thread has ended: nothing else can follow
  const std::vector<std::string> expected = {kEntering, "No subsystem to pass message to\n"};
  EXPECT_EQ(traces.Lines(), expected);
}

// ---- Handler failures ----

struct CaughtCase {
  unsigned message;
  const char* caught;
};

TEST_F(NotificationRoutingTest, HandlerFailuresAreTracedAndContained) {
  const CaughtCase cases[] = {
      {VX_MSG_TRIGGER_ERROR, "AxTask call to m_AxSS->ErrorHandler() caught\n"},
      {VX_MSG_DEVICE_ERROR, "AxTask call to m_AxSS->ErrorHandler() caught\n"},
      {VX_MSG_BUFFER_DONE, "AxTask call to m_AxSS->BufferDoneHandler() caught\n"},
      {VX_MSG_QUEUE_DONE, "AxTask call to m_AxSS->QueueDoneHandler() caught\n"},
      {VX_MSG_QUEUE_STOPPED, "AxTask call to m_AxSS->QueueStoppedHandler() caught\n"},
      {VX_MSG_MEASURE_DONE, "AxTask call to m_AxSS->MeasureDoneHandler() caught\n"},
      {VX_MSG_IO_COMPLETE, "AxTask call to m_AxSS->IoCompleteHandler() caught\n"},
  };
  const ProbeTask made = CreateProbeTask();
  AxTask* task = made.task;
  Probe& probe = *made.probe;
  TraceWatch traces;
  for (const CaughtCase& c : cases) {
    traces.Clear();
    EXPECT_EQ(task->HandleMessage(c.message, Probe::kThrow, 0), 0);
    const std::vector<std::string> expected = {kEntering, c.caught, kExiting};
    EXPECT_EQ(traces.Lines(), expected) << c.message;
  }

  // On the window's thread a failing handler does not stop the next message.
  MessageWindow window(kWindowClass, &RouteNotification, nullptr);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  traces.Clear();
  ASSERT_TRUE(Post(window, VX_MSG_BUFFER_DONE, Probe::kThrow, AsLParam(task)));
  ASSERT_TRUE(Post(window, VX_MSG_QUEUE_DONE, 7, AsLParam(task)));
  ASSERT_TRUE(probe.WaitFor(1));
  EXPECT_EQ(traces.Count("AxTask call to m_AxSS->BufferDoneHandler() caught\n"), 1);
  std::lock_guard<std::mutex> hold(probe.mutex);
  ASSERT_EQ(probe.calls.size(), 1u);
  EXPECT_EQ(probe.calls[0].msg, static_cast<unsigned>(VX_MSG_QUEUE_DONE));
  EXPECT_EQ(probe.calls[0].wParam, 7u);
  EXPECT_EQ(probe.calls[0].threadId, window.ThreadId());
}

// ---- Order and threads ----

// Posts from several threads reach the handlers on the window's one thread, each
// poster's messages in the order it posted them.
TEST_F(NotificationRoutingTest, PostsFromSeveralThreadsArriveInOrderOnTheWindowThread) {
  constexpr int kPosters = 4;
  constexpr uint32_t kEach = 400;  // well inside a Windows thread's message queue
  const ProbeTask made = CreateProbeTask();
  AxTask* task = made.task;
  Probe& probe = *made.probe;
  MessageWindow window(kWindowClass, &RouteNotification, nullptr);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  std::vector<std::thread> posters;
  std::atomic<int> failedPosts{0};
  for (uint64_t poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&, poster] {
      for (uint64_t sequence = 0; sequence < kEach; ++sequence) {
        if (!Post(window, VX_MSG_BUFFER_DONE, (poster << 32) | sequence, AsLParam(task))) {
          ++failedPosts;
        }
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  ASSERT_EQ(failedPosts.load(), 0);
  ASSERT_TRUE(probe.WaitFor(kPosters * kEach));

  std::lock_guard<std::mutex> hold(probe.mutex);
  EXPECT_EQ(probe.calls.size(), static_cast<size_t>(kPosters * kEach));
  std::vector<uint64_t> next(kPosters, 0);
  for (const Probe::Call& call : probe.calls) {
    const uint64_t poster = call.wParam >> 32;
    ASSERT_LT(poster, static_cast<uint64_t>(kPosters));
    EXPECT_EQ(call.wParam & 0xFFFFFFFFu, next[poster]) << "poster " << poster;
    next[poster] = (call.wParam & 0xFFFFFFFFu) + 1;
    EXPECT_EQ(call.threadId, window.ThreadId());
  }
}

TEST_F(NotificationRoutingTest, EveryWindowThreadEndsWithItsTask) {
  const int first = Create(AXI_SS_ANALOG_INPUT);
  const int second = Create(AXI_SS_ANALOG_INPUT, 0, "SIM1");
  const int output = Create(AXI_SS_ANALOG_OUTPUT);
  Create(AXI_SS_COUNTER_TIMER);     // no window
  Create(AXI_SS_ANALOG_OUTPUT, 1);  // no notifications (capability 40 is 0): no window
  EXPECT_EQ(MessageWindow::LiveThreadCount(), 3);
  int closing = first;
  EXPECT_EQ(AxiCloseTask(&closing), AXI_OK);
  EXPECT_EQ(MessageWindow::LiveThreadCount(), 2);
  closing = output;
  EXPECT_EQ(AxiCloseTask(&closing), AXI_OK);
  EXPECT_EQ(MessageWindow::LiveThreadCount(), 1);
  closing = second;
  EXPECT_EQ(AxiCloseTask(&closing), AXI_OK);
  EXPECT_EQ(MessageWindow::LiveThreadCount(), 0);
}

// A driver that refuses the window's registration fails the task's creation with its
// code, and the window made for it is gone with its thread.
TEST_F(NotificationRoutingTest, RefusedRegistrationFailsCreationAndLeavesNoWindow) {
  for (const int type : {AXI_SS_ANALOG_INPUT, AXI_SS_ANALOG_OUTPUT}) {
    ASSERT_EQ(vxSimFailCall("vxDaSetNotificationWindow", VXE_BUSY, 0, 1), 0);
    int task = 0;
    EXPECT_EQ(AxiCreateTask(&task, "SIM0", type, 0, AXI_INPUT_SINGLE_ENDED), VXE_BUSY);
    EXPECT_EQ(MessageWindow::LiveThreadCount(), 0) << "type " << type;
    EXPECT_EQ(Tasks().Count(), 0) << "type " << type;
    // The subsystem was given back: a new task gets it, with a working window.
    const int again = Create(type);
    EXPECT_EQ(MessageWindow::LiveThreadCount(), 1) << "type " << type;
    int closing = again;
    EXPECT_EQ(AxiCloseTask(&closing), AXI_OK);
  }
}

// ---- Routing while a task is closed ----

// A message routed by subsystem handle holds its task: the close waits for the handler
// in progress, routing drops what comes once the close has begun, and the subsystem is
// freed only after the handler has returned.
TEST_F(NotificationRoutingTest, CloseWaitsForAHandlerRoutedBySubsystemHandle) {
  const ProbeTask made = CreateProbeTask();
  AxTask* task = made.task;
  const int handle = made.handle;
  Probe& probe = *made.probe;
  {
    std::lock_guard<std::mutex> hold(probe.mutex);
    probe.blockOn = VX_MSG_MEASURE_DONE;
  }
  const VxSubsystemHandle subsystem = task->SubsystemHandle();

  std::thread handling([&] { RouteNotification(nullptr, VX_MSG_MEASURE_DONE, subsystem, 0); });
  ASSERT_TRUE(probe.WaitEntered(1));

  std::atomic<bool> closed{false};
  int closeResult = -1;
  std::thread closing([&] {
    int closingHandle = handle;
    closeResult = AxiCloseTask(&closingHandle);
    closed = true;
  });
  // The handler holds the task, so it cannot be freed while this loop looks at it.
  const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
  while (!task->IsClosing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(task->IsClosing());

  RouteNotification(nullptr, VX_MSG_MEASURE_DONE, subsystem, 0);
  RouteNotification(nullptr, VX_MSG_BUFFER_DONE, 0, AsLParam(task));
  {
    std::lock_guard<std::mutex> hold(probe.mutex);
    EXPECT_EQ(probe.entered, 1);  // both dropped
  }
  EXPECT_FALSE(closed.load());

  probe.Release();
  handling.join();
  closing.join();
  EXPECT_EQ(closeResult, AXI_OK);
  std::lock_guard<std::mutex> hold(probe.mutex);
  EXPECT_FALSE(probe.freedWhileHandling);
  EXPECT_FALSE(probe.blockTimedOut);
  EXPECT_TRUE(probe.destroyed);
  EXPECT_EQ(probe.calls.size(), 1u);
}

// Threads route by subsystem handle as fast as they can while the task is closed under
// them, round after round (the sanitizer build sees any use of a freed task).
TEST_F(NotificationRoutingTest, RoutingBySubsystemHandleRacesTaskClose) {
  constexpr int kRounds = 50;
  constexpr int kRouters = 6;
  TraceWatch traces;
  for (int round = 0; round < kRounds; ++round) {
    traces.Clear();
    int task = 0;
    ASSERT_EQ(AxiCreateTask(&task, "SIM0", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED), 0);
    const VxSubsystemHandle subsystem = SubsystemOf(task);
    std::atomic<bool> closed{false};
    std::vector<std::thread> routers;
    for (int r = 0; r < kRouters; ++r) {
      routers.emplace_back([&, r] {
        const unsigned msg = r % 2 == 0 ? VX_MSG_MEASURE_DONE : VX_MSG_1135;
        for (int i = 0; i < 2000 && !closed.load(); ++i) {
          RouteNotification(nullptr, msg, subsystem, 0);
        }
      });
    }
    ASSERT_TRUE(traces.WaitForCount(kExiting, 1)) << "round " << round;
    EXPECT_EQ(AxiCloseTask(&task), AXI_OK);
    closed = true;
    for (std::thread& router : routers) router.join();

    // Nothing reaches a closed task.
    const int handled = traces.Count(kEntering);
    RouteNotification(nullptr, VX_MSG_MEASURE_DONE, subsystem, 0);
    EXPECT_EQ(traces.Count(kEntering), handled);
  }
}

}  // namespace
}  // namespace axi
