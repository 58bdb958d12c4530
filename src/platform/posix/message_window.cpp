// POSIX MessageWindow: no windows; the notify target feeds a FIFO that the window's
// thread drains in order.
#include "platform/message_window.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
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
  std::deque<PostedMessage> queue;  // guarded by mutex
  ArrivalWatch posts;               // noted under mutex, once the message is queued
  bool stopping = false;            // guarded by mutex: drop posts, end the loop
};

void MessageWindow::Backend::Post(VxNotifyTarget* target, unsigned msg, uint64_t wParam,
                                  int64_t lParam) {
  if (target == nullptr || msg < kFirstMessage || msg > kLastMessage) {
    return;
  }
  Backend* backend = reinterpret_cast<NotifyRecord*>(target)->backend;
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
  backend->wake.notify_one();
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
  for (;;) {
    PostedMessage message;
    {
      std::unique_lock<std::mutex> lock(m_Backend->mutex);
      if (!m_Backend->stopping && m_Backend->queue.empty()) {
        // While posts follow each other closely the next is awaited awake.
        const uint64_t seen = m_Backend->posts.Count();
        lock.unlock();
        m_Backend->posts.SpinForNext(seen);
        lock.lock();
      }
      m_Backend->wake.wait(lock,
                           [this] { return m_Backend->stopping || !m_Backend->queue.empty(); });
      if (m_Backend->stopping) {
        return;  // undelivered messages are dropped with the queue
      }
      message = m_Backend->queue.front();
      m_Backend->queue.pop_front();
    }
    Deliver(message.msg, message.wParam, message.lParam);
    if (m_StopFlag != 0) {
      return;
    }
  }
}

void MessageWindow::WakeForStop(unsigned /*timeoutMs*/) {
  std::lock_guard<std::mutex> lock(m_Backend->mutex);
  m_Backend->stopping = true;
  m_Backend->wake.notify_one();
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
    delete m_Backend;
  }
  m_Backend = nullptr;
}

}  // namespace axi::platform
