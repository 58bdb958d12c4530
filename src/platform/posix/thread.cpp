// POSIX threads: std::thread started at Create, held at a gate until Resume. The
// priority is a logical level kept with the thread (real scheduling is left alone).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/platform.h"

namespace axi::platform {
namespace {

std::atomic<uint32_t> g_NextThreadId{1};

uint32_t NewThreadId() {
  uint32_t id = g_NextThreadId.fetch_add(1);
  return id != 0 ? id : g_NextThreadId.fetch_add(1);  // 0 means "no thread"
}

// Shared by the Thread object and its running thread, so that neither outlives it.
struct ThreadState {
  Thread::Function function = nullptr;
  void* argument = nullptr;
  uint32_t id = 0;
  std::atomic<int> priority{kNormalPriority};

  std::mutex mutex;
  std::condition_variable changed;
  bool resumed = false;    // guarded by mutex
  bool cancelled = false;  // guarded by mutex: released without running the function
  bool finished = false;   // guarded by mutex
  unsigned exitCode = 0;   // guarded by mutex
};

thread_local ThreadState* t_Current = nullptr;
thread_local uint32_t t_Id = 0;

void ThreadBody(std::shared_ptr<ThreadState> state) {
  t_Current = state.get();
  t_Id = state->id;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->changed.wait(lock, [&] { return state->resumed || state->cancelled; });
    if (state->cancelled) {
      state->finished = true;
      state->changed.notify_all();
      return;
    }
  }
  unsigned exitCode = state->function(state->argument);
  std::lock_guard<std::mutex> lock(state->mutex);
  state->exitCode = exitCode;
  state->finished = true;
  state->changed.notify_all();
}

}  // namespace

struct Thread::Impl {
  std::shared_ptr<ThreadState> state;
  std::thread thread;
};

Thread::Thread() : m_Impl(new Impl) {}

Thread::~Thread() {
  if (m_Impl->thread.joinable()) {
    bool ended;
    {
      std::lock_guard<std::mutex> lock(m_Impl->state->mutex);
      if (!m_Impl->state->resumed) {
        m_Impl->state->cancelled = true;
        m_Impl->state->changed.notify_all();
      }
      ended = m_Impl->state->finished || m_Impl->state->cancelled;
    }
    // A thread still running breaks the contract; it keeps its own share of the state.
    if (ended) {
      m_Impl->thread.join();
    } else {
      m_Impl->thread.detach();
    }
  }
  delete m_Impl;
}

bool Thread::Create(Function function, void* argument) {
  if (m_Impl->state || function == nullptr) {
    return false;
  }
  auto state = std::make_shared<ThreadState>();
  state->function = function;
  state->argument = argument;
  state->id = NewThreadId();
  try {
    m_Impl->thread = std::thread(ThreadBody, state);
  } catch (const std::system_error&) {
    return false;
  }
  m_Impl->state = std::move(state);
  return true;
}

bool Thread::Resume() {
  if (!m_Impl->state) {
    return false;
  }
  std::lock_guard<std::mutex> lock(m_Impl->state->mutex);
  m_Impl->state->resumed = true;
  m_Impl->state->changed.notify_all();
  return true;
}

bool Thread::SetPriorityRelativeToCaller(int delta) {
  if (!m_Impl->state) {
    return false;
  }
  m_Impl->state->priority =
      std::clamp(CurrentPriority() + delta, kLowestPriority, kHighestPriority);
  return true;
}

int Thread::Priority() const {
  return m_Impl->state ? m_Impl->state->priority.load() : kNormalPriority;
}

bool Thread::Join(unsigned timeoutMs) {
  if (!m_Impl->state) {
    return false;
  }
  ThreadState& state = *m_Impl->state;
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    auto ended = [&] { return state.finished; };
    if (timeoutMs == kInfinite) {
      state.changed.wait(lock, ended);
    } else if (!state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
      return false;
    }
  }
  if (m_Impl->thread.joinable()) {
    m_Impl->thread.join();
  }
  return true;
}

bool Thread::Terminate(unsigned /*exitCode*/) {
  return false;
}

unsigned Thread::ExitCode() const {
  if (!m_Impl->state) {
    return 0;
  }
  std::lock_guard<std::mutex> lock(m_Impl->state->mutex);
  return m_Impl->state->exitCode;
}

uint32_t Thread::Id() const {
  return m_Impl->state ? m_Impl->state->id : 0;
}

int Thread::CurrentPriority() {
  return t_Current ? t_Current->priority.load() : kNormalPriority;
}

uint32_t CurrentThreadId() {
  if (t_Id == 0) {
    t_Id = NewThreadId();
  }
  return t_Id;
}

}  // namespace axi::platform
