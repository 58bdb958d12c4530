// Hidden notification window serviced by a thread of its own. The driver posts its
// notification messages to NotifyHandle(); the handler runs on the window's thread,
// one message at a time and in order, for message ids kFirstMessage to kLastMessage only.
//
// Windows: a window of a registered class (shared with other windows of the same class
// name), created disabled and never shown, with a GetMessage loop; the driver posts
// with PostMessage. POSIX: NotifyHandle() is a VxNotifyTarget whose post function
// appends to a FIFO that the thread drains. post may be called from any thread at any
// time until the destructor returns (posts that arrive once destruction has begun are
// dropped); after that nobody may call it, so the owner unregisters the handle from the
// driver before destroying the window.
//
// The constructor returns once the window exists or has failed. The destructor stops
// the thread; it must not run on the window's own thread (from inside a handler).
//
// Delivery by a waiting thread (POSIX): a host thread that waits for what a notification
// brings may deliver the window's messages itself, so the result reaches it without a
// second thread hand-off. Between EnterAssist() and LeaveAssist() the window's thread
// leaves the messages to the assisting thread, which delivers them one at a time in
// DeliverOrWait(); the window's thread takes over again when the last one leaves. The
// order and the one-at-a-time rule hold whoever delivers. Windows delivers a window's
// messages on its own thread only: AssistedDelivery() is false there, and a waiter waits
// on its own event instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "driver/vxdaapi.h"
#include "platform/platform.h"

namespace axi::platform {

class MessageWindow {
 public:
  using Handler = void (*)(void* context, unsigned msg, uint64_t wParam, int64_t lParam);

  static constexpr unsigned kFirstMessage = 1124;
  static constexpr unsigned kLastMessage = 1138;
  static constexpr unsigned kStopTimeoutMs = 10000;
  static constexpr unsigned kTerminatedExitCode = 57005;

  MessageWindow(const char* className, Handler handler, void* context);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // The window handle (Windows) or the VxNotifyTarget (POSIX); null when creation failed.
  VxNotifyHandle NotifyHandle() const { return m_Hwnd; }
  bool Failed() const { return m_Failed; }
  const char* ErrorText() const { return m_ErrorText; }
  uint32_t ThreadId() const { return m_Thread.Id(); }
  // True when this window registered its class (Windows); later windows share it.
  bool OwnsClass() const { return m_OwnsClass; }

  // Window threads currently running in the process.
  static int LiveThreadCount();

  // True where DeliverOrWait() delivers on the calling thread (POSIX).
  static bool AssistedDelivery();
  // The calling thread will wait in DeliverOrWait() until it calls LeaveAssist(); each
  // Enter needs its Leave, and both only while the window exists.
  void EnterAssist();
  void LeaveAssist();
  // Between EnterAssist() and LeaveAssist(): delivers the next message on the calling
  // thread, or waits up to timeoutMs for one to arrive (and delivers it), for a delivery
  // by the window's thread, or for WakeAssistants(). True after any of those, false on
  // time-out or when the window is stopping. A time-out of 0 only delivers a message
  // that is there (true when it did). Not from inside a handler.
  bool DeliverOrWait(unsigned timeoutMs);
  // Ends every DeliverOrWait() now (a waiter must look at something that changed).
  void WakeAssistants();

  // For an owner whose driver would not let go of NotifyHandle(): the destructor still
  // stops the thread but keeps what the handle points at, so a later post is dropped
  // instead of reaching freed memory (POSIX: a small record kept for the process's life;
  // Windows: nothing to keep, a post to a destroyed window fails by itself).
  void KeepTargetAfterDestruction() { m_KeepTarget = true; }

 private:
  struct Backend;  // per platform: class bookkeeping (Windows), the FIFO (POSIX)

  static unsigned Run(void* self);
  void Deliver(unsigned msg, uint64_t wParam, int64_t lParam);
  void Fail(const char* text);
  void CountThreadEnded();

  // Implemented per platform.
  void PrepareBackend();                 // constructor, before the thread: class registration
  void CreateTarget();                   // servicing thread: window or notify target into m_Hwnd
  void ServiceLoop();                    // servicing thread: until the stop flag is seen
  void WakeForStop(unsigned timeoutMs);  // destructor, after raising the stop flag
  void ReleaseBackend();                 // destructor, after the thread has ended; frees m_Backend

  // Written before the thread starts and read-only afterwards.
  std::string m_ClassName;  // also the window title
  Handler m_Handler;
  void* m_Context;
  bool m_OwnsClass = false;

  // Written by the constructor, or by the servicing thread before it signals
  // m_StartEvent; read-only once the constructor has returned.
  bool m_Failed = false;
  char m_ErrorText[96] = {};
  VxNotifyHandle m_Hwnd = nullptr;

  Thread m_Thread;
  bool m_ThreadStarted = false;              // constructor/destructor only
  bool m_KeepTarget = false;                 // owner's thread only
  std::atomic<int32_t> m_StopFlag{0};        // raised by the destructor, read by the thread
  std::atomic<bool> m_ThreadCounted{false};  // the thread is in LiveThreadCount
  AutoResetEvent m_StartEvent;
  Backend* m_Backend = nullptr;  // owned
};

// EnterAssist() and LeaveAssist() for a scope; nothing for a null window.
class AssistScope {
 public:
  explicit AssistScope(MessageWindow* window) : m_Window(window) {
    if (m_Window != nullptr) m_Window->EnterAssist();
  }
  ~AssistScope() { Leave(); }
  // Ends the assistance before the scope does.
  void Leave() {
    if (m_Window != nullptr) m_Window->LeaveAssist();
    m_Window = nullptr;
  }
  AssistScope(const AssistScope&) = delete;
  AssistScope& operator=(const AssistScope&) = delete;

 private:
  MessageWindow* m_Window;
};

}  // namespace axi::platform
