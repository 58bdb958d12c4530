// posix/: the simulated driver's POSIX pieces, declared in engine/ (PlatformPost,
// RunEngine::StopAtUnload); win32/ holds the same for Windows. Built on POSIX only.
// May include engine/ and what it includes.
//
// POSIX: at library unload (process exit or dlclose) the clock thread is asked to end
// and, when it does so promptly, joined, so that no thread of the driver outlives it.
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/simulator.h"

namespace vxsim {

void RunEngine::StopAtUnload(Simulator& sim) {
  quit_ = true;
  wake_.notify_all();
  // A thread stuck in a notification target is left alone rather than waited for.
  for (int waited = 0; threadAlive_ && waited < 2000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (threadAlive_) return;
  std::thread ended;
  {
    std::lock_guard<std::mutex> lock(sim.mutex);
    ended = std::move(thread_);
  }
  if (ended.joinable()) ended.join();
}

}  // namespace vxsim
