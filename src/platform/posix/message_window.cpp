// POSIX MessageWindow: no windows; the notify target feeds a FIFO that the window's
// thread drains in order, or a host thread that assists while it waits.
#include "platform/message_window.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/arrival_watch.h"

namespace axi::platform {
namespace {

struct PostedMessage {
  unsigned msg;
  uint64_t wParam;
  int64_t lParam;
};

constexpr int64_t kStandbyPeriodNs = 1000000;
constexpr int64_t kGraceNs = 100000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct MessageWindow::Backend {
  // What the driver holds: the target first, so the handle converts back to the record.
  struct NotifyRecord {
    VxNotifyTarget target;
    Backend* backend;
  };
  static_assert(std::is_standard_layout<NotifyRecord>::value && offsetof(NotifyRecord, target) == 0,
                "the notify handle must point at the start of its record");

  static void Post(VxNotifyTarget* target, unsigned msg, uint64_t wParam, int64_t lParam);

  NotifyRecord record{};
  std::mutex mutex;
  std::condition_variable wake;
  // The rest is guarded by mutex.
  std::deque<PostedMessage> queue;
  ArrivalWatch posts;     // noted once the message is queued
  bool stopping = false;  // drop posts, end the loop and every assisted wait
  // Assisted delivery: the window's thread delivers only while no thread assists.
  std::condition_variable assistWake;  // threads waiting in DeliverOrWait
  int assistants = 0;                  // between EnterAssist and LeaveAssist
  int assistantsWaiting = 0;           // of them, blocked in DeliverOrWait
  bool delivering = false;             // a message is out for delivery, on some thread
  uint64_t deliveries = 0;             // messages delivered so far
  uint64_t wakeups = 0;                // WakeAssistants calls
  // Stand-by: while reads come and go the window's thread is not woken for messages that
  // arrive between them or that a read leaves behind; it looks every kStandbyPeriodNs and
  // delivers what has waited kGraceNs with nobody assisting. A wake-up costs a thread
  // microseconds of CPU here, so it is woken about once a millisecond instead of once per
  // read, and a read that follows soon delivers the messages itself.
  bool standby = false;
  bool handedOver = false;  // a leaving assistant woke the thread for what it left
  int64_t leftSinceNs = 0;  // stand-by: deliverable, nobody assisting, since then (0: not)
  uint64_t entries = 0;     // EnterAssist calls

  // Posts between their queueing and their wake-up call, which is made after the mutex is
  // released (a woken thread then finds it free); the record is freed only at zero.
  std::atomic<int> postsWaking{0};

  bool Deliverable() const { return !queue.empty() && !delivering; }
  // With the lock held and a message deliverable: delivers the front message through
  // `deliver` with the lock released, and wakes waiting assistants; returns unlocked.
  template <typename Deliver>
  void DeliverFront(std::unique_lock<std::mutex>& lock, Deliver&& deliver) {
    const PostedMessage message = queue.front();
    queue.pop_front();
    delivering = true;
    lock.unlock();
    deliver(message);
    lock.lock();
    delivering = false;
    ++deliveries;
    const bool others = assistantsWaiting > 0;
    lock.unlock();
    if (others) assistWake.notify_all();
  }
  void NoteLeftBehind() {
    if (leftSinceNs == 0) leftSinceNs = NowNs();
  }
};

void MessageWindow::Backend::Post(VxNotifyTarget* target, unsigned msg, uint64_t wParam,
                                  int64_t lParam) {
  if (target == nullptr || msg < kFirstMessage || msg > kLastMessage) {
    return;
  }
  Backend* backend = reinterpret_cast<NotifyRecord*>(target)->backend;
  std::condition_variable* toWake = nullptr;
  {
    std::lock_guard<std::mutex> lock(backend->mutex);
    if (backend->stopping) {
      return;
    }
    try {
      backend->queue.push_back(PostedMessage{msg, wParam, lParam});
    } catch (const std::bad_alloc&) {
      return;  // out of memory: the message is lost, the driver's thread goes on
    }
    backend->posts.Note();
    if (backend->assistantsWaiting > 0) {
      toWake = &backend->assistWake;
    } else if (backend->assistants == 0 && backend->standby) {
      backend->NoteLeftBehind();
    } else if (backend->assistants == 0) {
      toWake = &backend->wake;
    }  // else an assistant busy elsewhere finds it when it next waits
    if (toWake != nullptr) backend->postsWaking.fetch_add(1, std::memory_order_relaxed);
  }
  if (toWake != nullptr) {
    toWake->notify_all();
    backend->postsWaking.fetch_sub(1, std::memory_order_release);
  }
}

bool MessageWindow::AssistedDelivery() {
  return true;
}

void MessageWindow::EnterAssist() {
  std::lock_guard<std::mutex> lock(m_Backend->mutex);
  ++m_Backend->assistants;
  ++m_Backend->entries;
  m_Backend->leftSinceNs = 0;
}

void MessageWindow::LeaveAssist() {
  bool handOver = false;
  {
    std::lock_guard<std::mutex> lock(m_Backend->mutex);
    if (--m_Backend->assistants == 0 && m_Backend->Deliverable()) {
      if (m_Backend->standby) {
        m_Backend->NoteLeftBehind();
      } else {
        m_Backend->handedOver = true;
        handOver = true;
      }
    }
  }
  if (handOver) m_Backend->wake.notify_one();
}

bool MessageWindow::DeliverOrWait(unsigned timeoutMs) {
  Backend& backend = *m_Backend;
  std::unique_lock<std::mutex> lock(backend.mutex);
  const uint64_t deliveries = backend.deliveries;
  const uint64_t wakeups = backend.wakeups;
  auto news = [&] {
    return backend.stopping || backend.Deliverable() || backend.deliveries != deliveries ||
           backend.wakeups != wakeups;
  };
  if (timeoutMs == 0 && !backend.Deliverable()) return false;
  if (!news()) {
    // While posts follow each other closely the next is awaited awake.
    const uint64_t seen = backend.posts.Count();
    lock.unlock();
    backend.posts.SpinForNext(seen);
    lock.lock();
  }
  if (!news()) {
    ++backend.assistantsWaiting;
    const bool woken = backend.assistWake.wait_for(
        lock, std::chrono::milliseconds(timeoutMs == kInfinite ? INT32_MAX : timeoutMs), news);
    --backend.assistantsWaiting;
    if (!woken) return false;
  }
  if (backend.stopping) return false;
  if (backend.Deliverable()) {
    backend.DeliverFront(lock,
                         [this](const PostedMessage& m) { Deliver(m.msg, m.wParam, m.lParam); });
  }
  return true;
}

void MessageWindow::WakeAssistants() {
  bool waiting = false;
  {
    std::lock_guard<std::mutex> lock(m_Backend->mutex);
    ++m_Backend->wakeups;
    waiting = m_Backend->assistantsWaiting > 0;
  }
  if (waiting) m_Backend->assistWake.notify_all();
}

void MessageWindow::PrepareBackend() {
  m_Backend = new Backend;
  m_Backend->record.target.post = &Backend::Post;
  m_Backend->record.backend = m_Backend;
}

void MessageWindow::CreateTarget() {
  m_Hwnd = &m_Backend->record.target;
}

void MessageWindow::ServiceLoop() {
  Backend& backend = *m_Backend;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(backend.mutex);
      for (;;) {
        if (backend.stopping) {
          return;  // undelivered messages are dropped with the queue
        }
        if (backend.handedOver) {  // reads are coming and going
          backend.handedOver = false;
          backend.standby = true;
          backend.NoteLeftBehind();
        }
        // Messages are the window thread's while no other thread assists.
        const bool mine = backend.Deliverable() && backend.assistants == 0;
        if (!mine) backend.leftSinceNs = 0;
        const int64_t waited = mine && backend.standby ? NowNs() - backend.leftSinceNs : 0;
        if (mine && (!backend.standby || waited >= kGraceNs)) break;
        if (backend.standby) {
          const uint64_t entries = backend.entries;
          backend.wake.wait_for(lock, std::chrono::nanoseconds(kStandbyPeriodNs));
          // A whole period without a read coming: messages wake the thread again.
          if (!mine && backend.entries == entries) backend.standby = false;
          continue;
        }
        if (backend.queue.empty() && backend.assistants == 0) {
          // While posts follow each other closely the next is awaited awake.
          const uint64_t seen = backend.posts.Count();
          lock.unlock();
          backend.posts.SpinForNext(seen);
          lock.lock();
        }
        backend.wake.wait(lock, [&] {
          return backend.stopping || backend.handedOver ||
                 (backend.Deliverable() && backend.assistants == 0);
        });
      }
      backend.DeliverFront(lock,
                           [this](const PostedMessage& m) { Deliver(m.msg, m.wParam, m.lParam); });
    }
    if (m_StopFlag != 0) {
      return;
    }
  }
}

void MessageWindow::WakeForStop(unsigned /*timeoutMs*/) {
  std::lock_guard<std::mutex> lock(m_Backend->mutex);
  m_Backend->stopping = true;
  m_Backend->wake.notify_one();
  m_Backend->assistWake.notify_all();
}

void MessageWindow::ReleaseBackend() {
  if (m_KeepTarget) {
    // Kept, reachable, with `stopping` set: every post to it is dropped.
    struct Kept {
      std::mutex lock;
      std::vector<Backend*> backends;
    };
    static Kept* const kept = new Kept;
    {
      std::lock_guard<std::mutex> lock(m_Backend->mutex);
      m_Backend->stopping = true;
      m_Backend->queue.clear();
    }
    std::lock_guard<std::mutex> lock(kept->lock);
    kept->backends.push_back(m_Backend);
  } else {
    {
      std::lock_guard<std::mutex> lock(m_Backend->mutex);
      m_Backend->stopping = true;  // no post wakes anyone from here on
    }
    while (m_Backend->postsWaking.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    delete m_Backend;
  }
  m_Backend = nullptr;
}

}  // namespace axi::platform
