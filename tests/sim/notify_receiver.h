// A notification target for the simulated-driver tests that records what the driver
// posts, as a message window's queue would. POSIX: a VxNotifyTarget whose post records
// (and may run a test's action on the posting thread); Windows: a hidden message-only
// window of the test's thread, read with PeekMessage.
#ifndef TESTS_SIM_NOTIFY_RECEIVER_H
#define TESTS_SIM_NOTIFY_RECEIVER_H

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include "vxdaapi.h"

#ifdef _WIN32
#include <windows.h>
#endif

struct Post {
  unsigned msg;
  uint64_t wParam;
  int64_t lParam;
  bool operator==(const Post& o) const {
    return msg == o.msg && wParam == o.wParam && lParam == o.lParam;
  }
  friend void PrintTo(const Post& p, std::ostream* os) {
    *os << "{" << p.msg << ", " << p.wParam << ", " << p.lParam << "}";
  }
};

class Receiver {
 public:
  using Bound = std::chrono::milliseconds;

#ifdef _WIN32
  Receiver() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "VxSimTestReceiver";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                            nullptr);
  }
  ~Receiver() {
    DestroyWindow(hwnd_);
  }
  VxNotifyHandle Target() {
    return hwnd_;
  }
#else
  Receiver() {
    target_.post = &Receiver::Record;
  }
  VxNotifyHandle Target() {
    return &target_;
  }
  // Runs on the posting thread inside each post, after the post was recorded.
  void OnPost(std::function<void(const Post&)> action) {
    action_ = std::move(action);
  }
#endif

  // Everything posted since the last Take, in order.
  std::vector<Post> Take() {
    Pump();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Post> posts(posts_.begin() + static_cast<std::ptrdiff_t>(taken_), posts_.end());
    taken_ = posts_.size();
    return posts;
  }

  // Waits until `count` posts of `msg` arrived since construction, at most `bound`.
  bool WaitFor(unsigned msg, std::size_t count, Bound bound = Bound(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto enough = [&] {
      return static_cast<std::size_t>(std::count_if(posts_.begin(), posts_.end(),
                                                    [&](const Post& p) { return p.msg == msg; })) >=
             count;
    };
#ifdef _WIN32
    while (true) {
      Pump();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (enough()) return true;
      }
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= Bound(0)) return false;
      const auto ms = std::chrono::duration_cast<Bound>(left).count() + 1;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms), QS_POSTMESSAGE);
    }
#else
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_until(lock, deadline, enough);
#endif
  }

 private:
#ifdef _WIN32
  void Pump() {
    MSG m;
    while (PeekMessageA(&m, hwnd_, VX_MSG_FIRST, VX_MSG_LAST, PM_REMOVE)) {
      std::lock_guard<std::mutex> lock(mutex_);
      posts_.push_back(
          {m.message, static_cast<uint64_t>(m.wParam), static_cast<int64_t>(m.lParam)});
    }
  }
  HWND hwnd_ = nullptr;
#else
  void Pump() {}
  struct Slot : VxNotifyTarget {
    Receiver* owner;
  };
  static void Record(VxNotifyTarget* t, unsigned msg, uint64_t wParam, int64_t lParam) {
    Receiver* self = static_cast<Slot*>(t)->owner;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->posts_.push_back({msg, wParam, lParam});
    }
    self->changed_.notify_all();
    if (self->action_) self->action_({msg, wParam, lParam});
  }
  Slot target_{{}, this};
  std::function<void(const Post&)> action_;
  std::condition_variable changed_;
#endif
  std::mutex mutex_;
  std::vector<Post> posts_;
  std::size_t taken_ = 0;
};

// The messages of a list of posts, for comparing order.
inline std::vector<unsigned> Messages(const std::vector<Post>& posts) {
  std::vector<unsigned> msgs;
  for (const Post& p : posts) msgs.push_back(p.msg);
  return msgs;
}

#endif
