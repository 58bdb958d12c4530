#include "engine/run_engine.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <system_error>
#include <tuple>
#include <vector>

#include "engine/brief_lock.h"
#include "engine/simulator.h"
#include "log/last_error.h"

namespace vxsim {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

// How long the clock thread sleeps at most, so that outputs, valid counts and run
// states follow real time closely between the events it waits for.
constexpr double kLongestSleep = 0.005;  // seconds

// At speed 0 an input waits this long (real time) for a free buffer before its run ends
// as a run without buffers does: a host that keeps its buffers coming never loses a
// scan, one that has stopped taking them still sees the run end.
constexpr std::chrono::milliseconds kBufferWait{1000};

// A waiting input with fewer ready buffers than it resumes with goes on after this
// anyway: the host may be holding the others.
constexpr std::chrono::microseconds kRefillWait{1000};

// An input waiting for its buffers spins this long (real time, nanoseconds) for the
// buffer that lets it go on before its thread sleeps: the host's handler usually gives
// buffers back within microseconds, and being put to sleep and woken costs both threads
// far more.
constexpr int64_t kSpinNs = 50000;

// At library unload (process exit, dlclose, FreeLibrary) the clock thread is told to end,
// and waited for where the platform allows it (StopAtUnload, in posix/ and win32/).
struct UnloadGuard {
  ~UnloadGuard() {
    if (Simulator* sim = Simulator::Existing()) sim->engine.StopAtUnload(*sim);
  }
};

UnloadGuard gUnloadGuard;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Callers waiting for the lock between two steps of a run get this long (real time,
// nanoseconds) to take it before the run goes on.
constexpr int64_t kLetInNs = 20000;

// On the real-time clock a pass ends after this long (real time, nanoseconds) even with
// runs still due, and the thread gives the lock up for kGiveUp before the next: a run
// whose ticks come faster than the thread makes them is due whenever it looks, and a host
// thread taking the lock back (after a post, or woken from a wait) is counted by nothing
// that would let it in between steps.
constexpr int64_t kLongestPassNs = 5000000;
constexpr std::chrono::microseconds kGiveUp{100};

// With no clocked run left the thread waits this long for the next before it ends, so
// a run started again soon after the last one finds it still there.
constexpr std::chrono::milliseconds kIdleLinger{1000};

// A running subsystem whose next tick is due. At one instant outputs go first (an
// input sampling then sees what the output put out), then description order.
struct Due {
  Subsystem* subsystem;
  double time;
  int input;
  std::size_t order;
  double target;
};

bool Before(const Due& a, const Due& b) {
  return std::tie(a.time, a.input, a.order) < std::tie(b.time, b.input, b.order);
}

bool AnyStreaming(const Simulator& sim) {
  for (const auto& board : sim.boards) {
    for (const auto& s : board->subsystems) {
      if (s->Streaming()) return true;
    }
  }
  return false;
}

}  // namespace

bool RunEngine::BeginPass(std::unique_lock<std::mutex>& lock) {
  const std::thread::id self = std::this_thread::get_id();
  if (passActive_ && passOwner_ == self) return false;
  passDone_.wait(lock, [&] { return !passActive_; });
  passActive_ = true;
  passOwner_ = self;
  return true;
}

void RunEngine::EndPass() {
  passActive_ = false;
  passOwner_ = std::thread::id();
  passDone_.notify_all();
}

bool RunEngine::Pass(Simulator& sim, std::unique_lock<std::mutex>& lock, Pace pace,
                     double manualTarget) {
  const uint64_t generation = sim.generation;
  const int64_t until = SteadyNs() + kLongestPassNs;
  std::vector<Due> due;
  std::vector<unsigned> messages;
  while (sim.generation == generation && !MustEnd()) {
    if (sim.clock.IsManual() != (pace == Pace::kManual)) return false;  // the other pace took over
    const double now = sim.clock.Now();
    const bool asFastAsBuffers = pace == Pace::kRealTime && sim.clock.Speed() == 0.0;
    // A scenario event within reach: the runs go up to its instant, then it fires.
    const double eventAt = sim.scenario.NextTime();
    const bool eventDue = eventAt <= (pace == Pace::kManual ? manualTarget : now) + kTimeSlack;
    due.clear();
    std::size_t order = 0;
    Subsystem* gaveUp = nullptr;  // an input that waited for a buffer in vain
    for (const auto& board : sim.boards) {
      for (const auto& s : board->subsystems) {
        ++order;
        if (!s->Streaming()) continue;
        if (pace == Pace::kRealTime && s->StreamStarved()) {
          const auto waited = std::chrono::steady_clock::now() - s->StarvedSince();
          if (s->ready.empty()) {
            if (waited >= kBufferWait && gaveUp == nullptr) gaveUp = s.get();
            continue;
          }
          if (s->ready.size() < s->ResumeAt() && waited < kRefillWait) continue;
        }
        // At speed 0 a run that ends by itself does not wait for real time; a wrap-mode
        // run would never end, and a run waiting for its trigger might never begin, so
        // they keep to real time.
        const bool unbounded = asFastAsBuffers && !s->StreamWraps() && !s->StreamAwaitsTrigger();
        double target = pace == Pace::kManual ? manualTarget : unbounded ? kForever : now;
        if (eventDue) target = std::min(target, eventAt);
        const double time = s->NextTickTime();
        if (time <= target + kTimeSlack) {
          due.push_back(Due{s.get(), time, s->StreamIsInput() ? 1 : 0, order, target});
        }
      }
    }
    if (gaveUp != nullptr) {
      messages.clear();
      gaveUp->EndStarvedRun(messages);
      sim.PostAll(lock, *gaveUp, messages);
      continue;
    }
    if (due.empty()) {
      if (!eventDue) return false;
      if (pace == Pace::kManual) sim.clock.AdvanceTo(eventAt);
      const std::shared_ptr<PostOutcome> posts = sim.scenario.FireDue(sim, eventAt);
      if (posts) sim.notifier.Flush(lock, posts);
      continue;
    }
    const auto first = std::min_element(due.begin(), due.end(), Before);
    // It may run on until the next run's tick; at that same instant only if it goes first.
    double limit = kForever;
    bool atLimit = true;
    const Due* next = nullptr;
    for (const Due& d : due) {
      if (&d != &*first && (next == nullptr || Before(d, *next))) next = &d;
    }
    if (next != nullptr) {
      limit = next->time;
      atLimit = std::tie(first->input, first->order) < std::tie(next->input, next->order);
    }
    Subsystem& s = *first->subsystem;
    messages.clear();
    // At speed 0 model time waits for the host's buffers instead of losing scans.
    const bool waitForBuffers = first->target == kForever;
    PendingFill fill;
    const double reached =
        s.StreamTicks(first->target, limit, atLimit, messages, waitForBuffers, &fill);
    if (reached == -kForever) return false;  // no progress (cannot happen: `first` was due)
    if (pace == Pace::kManual) sim.clock.AdvanceTo(std::min(reached, manualTarget));
    if (fill.count > 0) FillUnlocked(sim, lock, s, fill);
    if (!messages.empty()) sim.PostAll(lock, s, messages);  // `s` may be gone after this
    LetWaitersIn(sim, lock);
    if (pace == Pace::kRealTime && SteadyNs() >= until) return true;
  }
  return false;
}

void RunEngine::FillUnlocked(Simulator& sim, std::unique_lock<std::mutex>& lock, Subsystem& s,
                             const PendingFill& fill) {
  void* context = nullptr;
  const FillGate::Hook hook = sim.fill.TakeHook(&context);
  sim.fill.Begin();
  lock.unlock();
  try {
    if (hook != nullptr) hook(context);
    fill.Make();
  } catch (...) {
    RelockBriefly(lock);
    sim.fill.End();
    throw;
  }
  RelockBriefly(lock);
  s.EndInputBatch(fill);
  sim.fill.End();
}

void RunEngine::LetWaitersIn(Simulator& sim, std::unique_lock<std::mutex>& lock) {
  if (!sim.fill.Waiting()) return;
  const int64_t until = SteadyNs() + kLetInNs;
  lock.unlock();
  while (sim.fill.Waiting() && SteadyNs() < until) {
    for (int i = 0; i < 32; ++i) SpinPause();
  }
  RelockBriefly(lock);
}

int RunEngine::AdvanceManual(Simulator& sim, std::unique_lock<std::mutex>& lock, double seconds) {
  if (Notifier::InPost()) {
    return Fail(VXE_BUSY, "the clock cannot be advanced from inside a notification");
  }
  if (!BeginPass(lock)) return Fail(VXE_BUSY, "an advance is already under way on this thread");
  const uint64_t generation = sim.generation;
  const double target = sim.clock.Now() + seconds;
  Pass(sim, lock, Pace::kManual, target);
  if (sim.generation == generation && sim.clock.IsManual()) sim.clock.AdvanceTo(target);
  EndPass();
  return VX_OK;
}

bool RunEngine::Wake(Simulator& sim) {
  wakes_.fetch_add(1, std::memory_order_release);
  if (sim.clock.IsManual() || MustEnd() || !AnyStreaming(sim)) return true;
  if (threadRunning_) {
    wake_.notify_all();
    return true;
  }
  // A thread that ended by itself has let go of the lock for good: joining is quick.
  if (thread_.joinable()) thread_.join();
  threadAlive_ = true;
  try {
    thread_ = std::thread(&RunEngine::ThreadMain, this, &sim);
  } catch (const std::system_error&) {
    threadAlive_ = false;
    Fail(VXE_GENERAL, "the clock thread could not be started");
    return false;
  }
  threadRunning_ = true;  // the new thread waits for the lock we hold
  return true;
}

void RunEngine::Shutdown(std::unique_lock<std::mutex>& lock) {
  ++stopping_;
  wake_.notify_all();
  // The clock thread itself, or a post that it may be waiting for, cannot wait for it:
  // it ends by itself, as the reset leaves no run behind.
  while (thread_.joinable() && thread_.get_id() != std::this_thread::get_id() &&
         !Notifier::InPost()) {
    std::thread ending = std::move(thread_);
    lock.unlock();
    ending.join();
    lock.lock();
  }
  --stopping_;
}

double RunEngine::SleepBefore(const Simulator& sim) const {
  const double speed = sim.clock.Speed() > 0.0 ? sim.clock.Speed() : 1.0;
  const auto realNow = std::chrono::steady_clock::now();
  double wait = std::min(kLongestSleep, (sim.scenario.NextTime() - sim.clock.Now()) / speed);
  for (const auto& board : sim.boards) {
    for (const auto& s : board->subsystems) {
      if (!s->Streaming()) continue;
      if (s->StreamStarved()) {  // woken by its buffers, or at the end of its wait
        const auto until =
            s->StarvedSince() + (s->ready.empty() ? std::chrono::duration<double>(kBufferWait)
                                                  : std::chrono::duration<double>(kRefillWait));
        wait = std::min(wait, std::chrono::duration<double>(until - realNow).count());
      } else {
        wait = std::min(wait, (s->NextTickTime() - sim.clock.Now()) / speed);
      }
    }
  }
  return std::max(wait, 0.0);
}

bool RunEngine::SpinForWake(const Simulator& sim, std::unique_lock<std::mutex>& lock) {
  bool starved = false;
  for (const auto& board : sim.boards) {
    for (const auto& s : board->subsystems) starved = starved || s->StreamStarved();
  }
  if (!starved) return false;
  const uint64_t seen = wakes_.load(std::memory_order_acquire);
  auto woken = [&] { return wakes_.load(std::memory_order_acquire) != seen; };
  const int64_t until = SteadyNs() + kSpinNs;
  lock.unlock();
  while (!woken() && !quit_ && SteadyNs() < until) {
    for (int i = 0; i < 32 && !woken(); ++i) SpinPause();
  }
  RelockBriefly(lock);
  // A reset's wake-up may have come meanwhile; it is not counted as a Wake.
  return woken() || MustEnd();
}

void RunEngine::ThreadMain(Simulator* sim) {
  {
    std::unique_lock<std::mutex> lock(sim->mutex);
    while (!MustEnd() && !sim->clock.IsManual()) {
      if (!AnyStreaming(*sim)) {
        // Idle: the next run started soon reuses this thread.
        const bool again = wake_.wait_for(lock, kIdleLinger, [&] {
          return MustEnd() || sim->clock.IsManual() || AnyStreaming(*sim);
        });
        if (!again || MustEnd() || sim->clock.IsManual()) break;
      }
      if (!BeginPass(lock)) break;
      const bool cutShort = Pass(*sim, lock, Pace::kRealTime, 0.0);
      EndPass();
      if (MustEnd() || sim->clock.IsManual()) break;
      if (cutShort) {  // runs are still due: the host's calls go first
        wake_.wait_for(lock, kGiveUp);
        continue;
      }
      if (!AnyStreaming(*sim)) continue;
      const double sleep = SleepBefore(*sim);
      if (sleep > 0.0 && SpinForWake(*sim, lock)) continue;
      wake_.wait_for(lock, std::chrono::duration<double>(sleep));
    }
    threadRunning_ = false;
  }
  threadAlive_ = false;
}

}  // namespace vxsim
