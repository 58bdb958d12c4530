// The notification window: delivery on its own thread, in order, class sharing,
// concurrent posters, destruction under load and no thread left behind.
#include "platform/message_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/post_to_window.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace axi::platform {
namespace {

constexpr const char* kClass = "AxiPlatformTestWindow";

// Posts the way the driver does on each platform.
bool Post(const MessageWindow& window, unsigned msg, uint64_t wParam, int64_t lParam) {
  return test_support::PostToWindow(window, msg, wParam, lParam);
}

struct Received {
  unsigned msg;
  uint64_t wParam;
  int64_t lParam;
  uint32_t threadId;
  int priority;
};

// Collects what the handler receives; tests wait for a count, never for time.
class Recorder {
 public:
  static void Handler(void* context, unsigned msg, uint64_t wParam, int64_t lParam) {
    auto* self = static_cast<Recorder*>(context);
    Received entry{msg, wParam, lParam, CurrentThreadId(), Thread::CurrentPriority()};
    std::lock_guard<std::mutex> lock(self->m_Mutex);
    self->m_Received.push_back(entry);
    self->m_Changed.notify_all();
  }

  std::vector<Received> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [&] { return m_Received.size() >= count; });
    return m_Received;
  }

  // Waits for a message with this lParam, the marker that all earlier posts are in.
  std::vector<Received> WaitForMarker(int64_t marker) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [&] {
      return std::any_of(m_Received.begin(), m_Received.end(),
                         [&](const Received& r) { return r.lParam == marker; });
    });
    return m_Received;
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::vector<Received> m_Received;  // guarded by m_Mutex
};

class MessageWindowTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MessageWindow::LiveThreadCount(), 0); }
  void TearDown() override { EXPECT_EQ(MessageWindow::LiveThreadCount(), 0); }
};

TEST_F(MessageWindowTest, DeliversDriverMessagesInOrderOnItsOwnThread) {
  Recorder recorder;
  {
    MessageWindow window(kClass, &Recorder::Handler, &recorder);
    ASSERT_FALSE(window.Failed()) << window.ErrorText();
    ASSERT_NE(window.NotifyHandle(), nullptr);
    EXPECT_STREQ(window.ErrorText(), "");
    EXPECT_EQ(MessageWindow::LiveThreadCount(), 1);

    const uint64_t bigWParam = 0x1234567890ABCDEFull;
    ASSERT_TRUE(Post(window, 1123, 0, 0));  // outside the driver's range: ignored
    for (unsigned msg = 1124; msg <= 1138; ++msg) {
      ASSERT_TRUE(Post(window, msg, bigWParam + msg, -static_cast<int64_t>(msg)));
    }
    ASSERT_TRUE(Post(window, 1139, 0, 0));  // ignored
    ASSERT_TRUE(Post(window, 1124, 0, 1));  // marker

    std::vector<Received> got = recorder.WaitForMarker(1);
    ASSERT_EQ(got.size(), 16u);
    for (unsigned i = 0; i < 15; ++i) {
      const unsigned msg = 1124 + i;
      EXPECT_EQ(got[i].msg, msg);
      EXPECT_EQ(got[i].wParam, bigWParam + msg);
      EXPECT_EQ(got[i].lParam, -static_cast<int64_t>(msg));
    }
    for (const Received& r : got) {
      EXPECT_EQ(r.threadId, window.ThreadId());
      // Two levels above the creating thread.
      EXPECT_EQ(r.priority, std::min(Thread::CurrentPriority() + 2, kHighestPriority));
    }
    EXPECT_NE(window.ThreadId(), CurrentThreadId());
  }
}

TEST_F(MessageWindowTest, WindowsOfOneClassShareItAndOutliveEachOther) {
  for (bool ownerFirst : {true, false}) {
    SCOPED_TRACE(ownerFirst ? "owner destroyed first" : "owner destroyed last");
    Recorder first;
    Recorder second;
    auto owner = std::make_unique<MessageWindow>(kClass, &Recorder::Handler, &first);
    auto sharer = std::make_unique<MessageWindow>(kClass, &Recorder::Handler, &second);
    ASSERT_FALSE(owner->Failed()) << owner->ErrorText();
    ASSERT_FALSE(sharer->Failed()) << sharer->ErrorText();
#ifdef _WIN32
    EXPECT_TRUE(owner->OwnsClass());
    EXPECT_FALSE(sharer->OwnsClass());
#endif
    EXPECT_NE(owner->ThreadId(), sharer->ThreadId());
    EXPECT_EQ(MessageWindow::LiveThreadCount(), 2);

    ASSERT_TRUE(Post(*owner, 1127, 1, 10));
    ASSERT_TRUE(Post(*sharer, 1127, 2, 20));
    EXPECT_EQ(first.WaitFor(1)[0].lParam, 10);
    EXPECT_EQ(second.WaitFor(1)[0].lParam, 20);

    std::unique_ptr<MessageWindow>& gone = ownerFirst ? owner : sharer;
    std::unique_ptr<MessageWindow>& left = ownerFirst ? sharer : owner;
    Recorder& leftRecorder = ownerFirst ? second : first;
    gone.reset();
    EXPECT_EQ(MessageWindow::LiveThreadCount(), 1);
    ASSERT_TRUE(Post(*left, 1130, 3, 30));
    EXPECT_EQ(leftRecorder.WaitFor(2)[1].lParam, 30);
    left.reset();

#ifdef _WIN32
    // The last window of the class took the class with it, whichever one registered
    // it: the next window registers it anew.
    MessageWindow next(kClass, &Recorder::Handler, &first);
    ASSERT_FALSE(next.Failed()) << next.ErrorText();
    EXPECT_TRUE(next.OwnsClass());
#endif
  }
}

TEST_F(MessageWindowTest, PostsFromSeveralThreadsKeepTheirOrder) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 1000;  // stays below the Win32 posted-message queue limit
  Recorder recorder;
  MessageWindow window(kClass, &Recorder::Handler, &recorder);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();

  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&window, p] {
      for (int i = 0; i < kPerPoster; ++i) {
        EXPECT_TRUE(Post(window, 1127, static_cast<uint64_t>(p), i));
      }
    });
  }
  for (std::thread& poster : posters) {
    poster.join();
  }

  std::vector<Received> got = recorder.WaitFor(kPosters * kPerPoster);
  ASSERT_EQ(got.size(), static_cast<size_t>(kPosters * kPerPoster));
  std::vector<int64_t> next(kPosters, 0);
  for (const Received& r : got) {
    ASSERT_LT(r.wParam, static_cast<uint64_t>(kPosters));
    EXPECT_EQ(r.lParam, next[r.wParam]++);
    EXPECT_EQ(r.threadId, window.ThreadId());
  }
}

// The handler holds the window's thread on its first message while other threads keep
// posting and the window is being destroyed; nothing must crash, hang or leak.
struct BlockingHandler {
  static void Handler(void* context, unsigned, uint64_t, int64_t) {
    auto* self = static_cast<BlockingHandler*>(context);
    if (self->calls++ == 0) {
      self->busy.Set();
      self->release.Wait(kInfinite);
    }
  }
  AutoResetEvent busy;
  AutoResetEvent release;
  std::atomic<int> calls{0};
};

TEST_F(MessageWindowTest, DestructionWhilePostsArriveIsSafe) {
  constexpr int kPosters = 3;
  constexpr int kPerPoster = 3000;
  BlockingHandler handler;
  auto window = std::make_unique<MessageWindow>(kClass, &BlockingHandler::Handler, &handler);
  ASSERT_FALSE(window->Failed()) << window->ErrorText();

  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&window] {
      for (int i = 0; i < kPerPoster; ++i) {
        Post(*window, 1127, 0, i);  // may fail on Windows once the queue is full or gone
      }
    });
  }
  ASSERT_TRUE(handler.busy.Wait(kInfinite));
  // The destructor cannot finish while the handler is held, so posting stays legal
  // until the posters are joined below.
  MessageWindow* raw = window.get();
  std::thread destroyer([raw] { delete raw; });
  for (std::thread& poster : posters) {
    poster.join();
  }
  window.release();
  handler.release.Set();
  destroyer.join();
  EXPECT_GE(handler.calls.load(), 1);
}

// A handler that throws must not end the servicing of later messages.
struct ThrowingHandler {
  static void Handler(void* context, unsigned msg, uint64_t wParam, int64_t lParam) {
    if (lParam == 0) {
      throw std::runtime_error("handler failure");
    }
    Recorder::Handler(context, msg, wParam, lParam);
  }
};

// An owner whose driver would not unregister the window keeps its target: a post after
// the destruction is dropped, never delivered and never made to freed memory.
TEST_F(MessageWindowTest, AKeptTargetDropsPostsAfterDestruction) {
  Recorder recorder;
  VxNotifyHandle handle = nullptr;
  {
    MessageWindow window(kClass, &Recorder::Handler, &recorder);
    ASSERT_FALSE(window.Failed()) << window.ErrorText();
    handle = window.NotifyHandle();
    ASSERT_TRUE(Post(window, 1127, 1, 1));
    recorder.WaitFor(1);
    window.KeepTargetAfterDestruction();
  }
#ifdef _WIN32
  EXPECT_EQ(0, PostMessageA(static_cast<HWND>(handle), 1127, 2, 2));  // the window is gone
#else
  auto* target = static_cast<VxNotifyTarget*>(handle);
  target->post(target, 1127, 2, 2);
#endif
  EXPECT_EQ(recorder.WaitFor(1).size(), 1u);
}

TEST_F(MessageWindowTest, HandlerExceptionIsContained) {
  Recorder recorder;
  MessageWindow window(kClass, &ThrowingHandler::Handler, &recorder);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  ASSERT_TRUE(Post(window, 1131, 0, 0));
  ASSERT_TRUE(Post(window, 1127, 0, 5));
  EXPECT_EQ(recorder.WaitFor(1)[0].lParam, 5);
}

TEST_F(MessageWindowTest, NullHandlerIsTolerated) {
  MessageWindow window(kClass, nullptr, nullptr);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  ASSERT_TRUE(Post(window, 1127, 0, 0));
}

#ifdef _WIN32

TEST_F(MessageWindowTest, FailedWindowReportsAndEndsItsThreadWithoutTermination) {
  const std::string tooLong(300, 'x');  // longer than any class name may be
  Recorder recorder;
  const auto start = std::chrono::steady_clock::now();
  {
    MessageWindow window(tooLong.c_str(), &Recorder::Handler, &recorder);
    EXPECT_TRUE(window.Failed());
    EXPECT_EQ(window.NotifyHandle(), nullptr);
    EXPECT_STREQ(window.ErrorText(),
                 "Could not Create Window, CreateWindow returned a NULL window Handle.");
  }
  // Termination would only come after the 10 s stop time-out.
  const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  EXPECT_LT(elapsedMs, 5000);
}

TEST_F(MessageWindowTest, WindowIsHiddenAndDisabled) {
  Recorder recorder;
  MessageWindow window(kClass, &Recorder::Handler, &recorder);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  HWND hwnd = static_cast<HWND>(window.NotifyHandle());
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  char title[64] = {};
  GetWindowTextA(hwnd, title, sizeof(title));
  EXPECT_STREQ(title, kClass);
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), window.ThreadId());
}

#endif

// ---- Delivery by an assisting thread ----

#ifdef _WIN32

TEST_F(MessageWindowTest, OnlyTheWindowThreadDeliversOnWindows) {
  EXPECT_FALSE(MessageWindow::AssistedDelivery());
}

#else

// While a thread assists, it delivers on itself, in order; once it leaves, the window's
// thread takes over what is still queued and what comes later.
TEST_F(MessageWindowTest, AnAssistantDeliversInOrderAndTheWindowThreadTakesOverWhenItLeaves) {
  ASSERT_TRUE(MessageWindow::AssistedDelivery());
  Recorder recorder;
  MessageWindow window(kClass, &Recorder::Handler, &recorder);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  {
    AssistScope assisting(&window);
    EXPECT_FALSE(window.DeliverOrWait(0)) << "nothing queued";
    for (int64_t i = 0; i < 5; ++i) ASSERT_TRUE(Post(window, 1127, 0, i));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.DeliverOrWait(kInfinite));
    EXPECT_TRUE(window.DeliverOrWait(0));
  }  // one left for the window's thread
  ASSERT_TRUE(Post(window, 1127, 0, 5));
  const std::vector<Received> got = recorder.WaitFor(6);
  ASSERT_EQ(got.size(), 6u);
  for (int64_t i = 0; i < 6; ++i) {
    EXPECT_EQ(got[static_cast<std::size_t>(i)].lParam, i);
    EXPECT_EQ(got[static_cast<std::size_t>(i)].threadId,
              i < 4 ? CurrentThreadId() : window.ThreadId())
        << "message " << i;
  }
}

// Posters, an assistant that comes and goes, and the window's thread all at once: every
// message is delivered once, in each poster's order, and never two at the same time.
struct SerialHandler {
  static void Handler(void* context, unsigned, uint64_t wParam, int64_t lParam) {
    auto* self = static_cast<SerialHandler*>(context);
    if (self->inside.fetch_add(1) != 0) self->overlaps.fetch_add(1);
    if (wParam < self->next.size()) {
      if (self->next[wParam] != lParam) self->outOfOrder.fetch_add(1);
      self->next[wParam] = lParam + 1;  // only one handler runs at a time
    }
    self->inside.fetch_sub(1);
    self->delivered.fetch_add(1);
  }
  std::vector<int64_t> next;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> outOfOrder{0};
  std::atomic<int> delivered{0};
};

TEST_F(MessageWindowTest, DeliveryStaysInOrderAndOneAtATimeWhoeverDelivers) {
  constexpr int kPosters = 3;
  constexpr int kPerPoster = 3000;
  SerialHandler handler;
  handler.next.assign(kPosters, 0);
  MessageWindow window(kClass, &SerialHandler::Handler, &handler);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  std::atomic<bool> posted{false};
  std::thread assistant([&] {
    while (!posted.load() || handler.delivered.load() < kPosters * kPerPoster) {
      AssistScope assisting(&window);
      for (int i = 0; i < 7; ++i) window.DeliverOrWait(i % 2 == 0 ? 0 : 1);
    }
  });
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&window, p] {
      for (int i = 0; i < kPerPoster; ++i) EXPECT_TRUE(Post(window, 1127, p, i));
    });
  }
  for (std::thread& poster : posters) poster.join();
  posted = true;
  assistant.join();
  EXPECT_EQ(handler.delivered.load(), kPosters * kPerPoster);
  EXPECT_EQ(handler.overlaps.load(), 0);
  EXPECT_EQ(handler.outOfOrder.load(), 0);
}

// A waiting assistant returns for WakeAssistants (something it watches changed), and
// with false when its time is up.
TEST_F(MessageWindowTest, AnAssistantsWaitEndsOnAWakeUpOrItsTimeOut) {
  Recorder recorder;
  MessageWindow window(kClass, &Recorder::Handler, &recorder);
  ASSERT_FALSE(window.Failed()) << window.ErrorText();
  AssistScope assisting(&window);
  EXPECT_FALSE(window.DeliverOrWait(1));

  std::atomic<bool> returned{false};
  std::thread waker([&] {
    while (!returned.load()) {
      window.WakeAssistants();
      std::this_thread::yield();
    }
  });
  EXPECT_TRUE(window.DeliverOrWait(kInfinite));
  returned = true;
  waker.join();
  EXPECT_TRUE(recorder.WaitFor(0).empty()) << "a wake-up delivers nothing";
}

#endif

}  // namespace
}  // namespace axi::platform
