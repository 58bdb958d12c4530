// The platform-neutral half of MessageWindow: start-up handshake, the thread body's
// frame, the bounded stop, message filtering and the live-thread count.
#include "platform/message_window.h"

#include <chrono>
#include <cstring>

namespace axi::platform {
namespace {

std::atomic<int> g_LiveThreads{0};

constexpr const char* kThreadError = "Could not Create Window, CreateThread failed.";

}  // namespace

MessageWindow::MessageWindow(const char* className, Handler handler, void* context)
    : m_ClassName(className != nullptr ? className : ""), m_Handler(handler), m_Context(context) {
  PrepareBackend();
  m_StopFlag = 0;
  if (!m_StartEvent.Valid() || !m_Thread.Create(&MessageWindow::Run, this)) {
    Fail(kThreadError);
    return;
  }
  m_StartEvent.Reset();
  if (!m_Thread.Resume()) {
    Fail(kThreadError);  // the Thread releases the suspended thread unrun
    return;
  }
  m_ThreadStarted = true;
  m_Thread.SetPriorityRelativeToCaller(2);
  m_StartEvent.Wait(kInfinite);
}

MessageWindow::~MessageWindow() {
  ++m_StopFlag;
  if (m_ThreadStarted) {
    // One time budget for the close request and the wait for the thread.
    const auto start = std::chrono::steady_clock::now();
    WakeForStop(kStopTimeoutMs);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    const unsigned left =
        spent < kStopTimeoutMs ? kStopTimeoutMs - static_cast<unsigned>(spent) : 0;
    if (!m_Thread.Join(left)) {
      // Last resort; where threads cannot be terminated the thread is still using
      // this object, so wait for it.
      if (m_Thread.Terminate(kTerminatedExitCode)) {
        CountThreadEnded();
      } else {
        m_Thread.Join(kInfinite);
      }
    }
  }
  ReleaseBackend();
}

int MessageWindow::LiveThreadCount() {
  return g_LiveThreads.load();
}

unsigned MessageWindow::Run(void* self) {
  auto* window = static_cast<MessageWindow*>(self);
  g_LiveThreads.fetch_add(1);
  window->m_ThreadCounted = true;
  bool started = false;
  try {
    ComScope com;
    window->CreateTarget();
    started = true;
    window->m_StartEvent.Set();
    if (!window->m_Failed) {
      window->ServiceLoop();
    }
  } catch (...) {
    // Nothing may escape the thread; the constructor must still be released.
    if (!started) {
      window->Fail("Could not Create Window, CreateWindow returned a NULL window Handle.");
      window->m_StartEvent.Set();
    }
  }
  window->CountThreadEnded();
  return 0;
}

void MessageWindow::Deliver(unsigned msg, uint64_t wParam, int64_t lParam) {
  if (msg < kFirstMessage || msg > kLastMessage || m_Handler == nullptr) {
    return;
  }
  try {
    m_Handler(m_Context, msg, wParam, lParam);
  } catch (...) {
    // A handler's failure must not end the servicing of later messages.
  }
}

void MessageWindow::Fail(const char* text) {
  m_Failed = true;
  std::strncpy(m_ErrorText, text, sizeof(m_ErrorText) - 1);
  m_ErrorText[sizeof(m_ErrorText) - 1] = '\0';
}

void MessageWindow::CountThreadEnded() {
  if (m_ThreadCounted.exchange(false)) {
    g_LiveThreads.fetch_sub(1);
  }
}

}  // namespace axi::platform
