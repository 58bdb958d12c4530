#include "engine/notifier.h"

#include <algorithm>
#include <vector>

#include "engine/brief_lock.h"

namespace vxsim {
namespace {

// Registrations this thread is posting to right now (a target may post again from its
// own handler); waiting for those would wait for ourselves. A plain array: a
// thread_local with a destructor in a MinGW-built DLL is destroyed from storage already
// freed at thread exit. Posts nested deeper than the array are counted, not recorded.
constexpr unsigned kMaxNestedPosts = 64;
thread_local const NotifyRegistration* tPosting[kMaxNestedPosts];
thread_local unsigned tPostingDepth = 0;

void PushPosting(const NotifyRegistration* reg) {
  if (tPostingDepth < kMaxNestedPosts) tPosting[tPostingDepth] = reg;
  ++tPostingDepth;
}

unsigned CountPosting(const NotifyRegistration* reg) {
  const unsigned recorded = std::min(tPostingDepth, kMaxNestedPosts);
  return static_cast<unsigned>(std::count(tPosting, tPosting + recorded, reg));
}

}  // namespace

bool Notifier::InPost() {
  return tPostingDepth != 0;
}

std::shared_ptr<PostOutcome> Notifier::Enqueue(const std::shared_ptr<NotifyRegistration>& reg,
                                               unsigned msg, uint64_t wParam) {
  auto outcome = std::make_shared<PostOutcome>();
  outbox_.push_back(Queued{reg, msg, wParam, outcome});
  return outcome;
}

void Notifier::PostFront(std::unique_lock<std::mutex>& lock) {
  Queued next = std::move(outbox_.front());
  outbox_.pop_front();
  if (next.reg->dropped) {
    next.outcome->finished = true;
    next.outcome->result = VXE_NO_NOTIFY_TARGET;
    changed_.notify_all();
    return;
  }
  const std::thread::id before = poster_;
  poster_ = std::this_thread::get_id();
  const VxNotifyHandle target = next.reg->target;
  const int64_t lParam = next.reg->lParam;
  ++next.reg->inFlight;
  PushPosting(next.reg.get());
  lock.unlock();
  const int result = PlatformPost(target, next.msg, next.wParam, lParam);
  RelockBriefly(lock);
  --tPostingDepth;
  --next.reg->inFlight;
  // A post function that queued and flushed messages itself posted them on this
  // thread, nested inside this post; the outer post carries on as the poster.
  poster_ = before;
  next.outcome->finished = true;
  next.outcome->result = result;
  changed_.notify_all();
}

int Notifier::Flush(std::unique_lock<std::mutex>& lock,
                    const std::shared_ptr<PostOutcome>& outcome) {
  const std::thread::id self = std::this_thread::get_id();
  while (!outcome->finished) {
    if (!outbox_.empty() && (poster_ == std::thread::id() || poster_ == self)) {
      PostFront(lock);
    } else {
      changed_.wait(lock);
    }
  }
  return outcome->result;
}

int Notifier::Post(std::unique_lock<std::mutex>& lock,
                   const std::shared_ptr<NotifyRegistration>& reg, unsigned msg, uint64_t wParam) {
  return Flush(lock, Enqueue(reg, msg, wParam));
}

void Notifier::WaitIdle(std::unique_lock<std::mutex>& lock,
                        const std::shared_ptr<NotifyRegistration>& reg) {
  reg->dropped = true;
  const unsigned own = CountPosting(reg.get());
  changed_.wait(lock, [&] { return reg->inFlight <= own; });
}

}  // namespace vxsim
