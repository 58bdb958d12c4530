#include "notifier.h"

#include <algorithm>
#include <vector>

namespace vxsim {
namespace {

// Registrations this thread is posting to right now (a target may post again from its
// own handler); waiting for those would wait for ourselves.
thread_local std::vector<const NotifyRegistration*> tPosting;

}  // namespace

bool Notifier::InPost() {
  return !tPosting.empty();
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
  tPosting.push_back(next.reg.get());
  lock.unlock();
  const int result = PlatformPost(target, next.msg, next.wParam, lParam);
  lock.lock();
  tPosting.pop_back();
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
  const auto own = static_cast<unsigned>(std::count(tPosting.begin(), tPosting.end(), reg.get()));
  changed_.wait(lock, [&] { return reg->inFlight <= own; });
}

}  // namespace vxsim
