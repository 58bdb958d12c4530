#include "notifier.h"

#include <algorithm>
#include <vector>

namespace vxsim {
namespace {

// Registrations this thread is posting to right now (a target may post again from its
// own handler); waiting for those would wait for ourselves.
thread_local std::vector<const NotifyRegistration*> tPosting;

}  // namespace

int Notifier::Post(std::unique_lock<std::mutex>& lock,
                   const std::shared_ptr<NotifyRegistration>& reg, unsigned msg, uint64_t wParam) {
  const std::shared_ptr<NotifyRegistration> keep = reg;  // outlives an unregistration
  const VxNotifyHandle target = keep->target;
  const int64_t lParam = keep->lParam;
  ++keep->inFlight;
  tPosting.push_back(keep.get());
  lock.unlock();
  const int result = PlatformPost(target, msg, wParam, lParam);
  lock.lock();
  tPosting.pop_back();
  --keep->inFlight;
  idle_.notify_all();
  return result;
}

void Notifier::WaitIdle(std::unique_lock<std::mutex>& lock,
                        const std::shared_ptr<NotifyRegistration>& reg) {
  const auto own = static_cast<unsigned>(std::count(tPosting.begin(), tPosting.end(), reg.get()));
  idle_.wait(lock, [&] { return reg->inFlight <= own; });
}

}  // namespace vxsim
