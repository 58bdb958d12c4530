// Win32 MessageWindow: a hidden window of a shared class with a GetMessage loop.
#include "platform/message_window.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

namespace axi::platform {
namespace {

constexpr const char* kClassError = "Could not Create Window, Class already registered.";
constexpr const char* kWindowError =
    "Could not Create Window, CreateWindow returned a NULL window Handle.";

// Live MessageWindows per class name. The class stays registered while any of them
// exists and goes with the last one when one of them registered it, so a class
// registered by a window that was closed before the others is not left behind.
struct ClassUse {
  int windows = 0;
  bool registeredHere = false;
};

std::mutex& ClassMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, ClassUse>& ClassUses() {  // guarded by ClassMutex()
  static std::map<std::string, ClassUse> uses;
  return uses;
}

}  // namespace

struct MessageWindow::Backend {
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  bool usesClass = false;  // counted in ClassUses()
};

LRESULT CALLBACK MessageWindow::Backend::WindowProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                    LPARAM lParam) {
  if (msg >= kFirstMessage && msg <= kLastMessage) {
    auto* window = reinterpret_cast<MessageWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window != nullptr) {
      window->Deliver(msg, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam));
    }
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void MessageWindow::PrepareBackend() {
  m_Backend = new Backend;
  WNDCLASSA windowClass = {};
  windowClass.style = 0;
  windowClass.lpfnWndProc = &Backend::WindowProc;
  windowClass.cbClsExtra = 8;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = nullptr;
  windowClass.lpszClassName = m_ClassName.c_str();

  std::lock_guard<std::mutex> lock(ClassMutex());
  ClassUse& use = ClassUses()[m_ClassName];
  if (RegisterClassA(&windowClass) != 0) {
    m_OwnsClass = true;
    use.registeredHere = true;
  } else {
    // Another window of this class name may have registered it already. Some systems
    // file a class registered with a null instance under the process module, where a
    // lookup with a null instance does not find it; the registration error tells.
    const DWORD error = GetLastError();
    WNDCLASSA existing;
    if (error != ERROR_CLASS_ALREADY_EXISTS &&
        GetClassInfoA(nullptr, m_ClassName.c_str(), &existing) == 0) {
      Fail(kClassError);
    }
  }
  if (m_Failed) {
    if (use.windows == 0) {
      ClassUses().erase(m_ClassName);
    }
    return;
  }
  ++use.windows;
  m_Backend->usesClass = true;
}

void MessageWindow::CreateTarget() {
  HWND hwnd = CreateWindowExA(0, m_ClassName.c_str(), m_ClassName.c_str(), WS_DISABLED,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              nullptr, nullptr, nullptr);
  if (hwnd == nullptr) {
    Fail(kWindowError);
    return;
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_Hwnd = hwnd;
}

void MessageWindow::ServiceLoop() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == -1) {
      break;  // only for invalid arguments; retrying would spin
    }
    if (got != 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (m_StopFlag != 0) {
      break;
    }
  }
  // A window can only be destroyed by its own thread; normally the close message did.
  HWND hwnd = static_cast<HWND>(m_Hwnd);
  if (IsWindow(hwnd)) {
    DestroyWindow(hwnd);
  }
}

// Only the window's own thread can deliver its messages.
bool MessageWindow::AssistedDelivery() {
  return false;
}

void MessageWindow::EnterAssist() {}

void MessageWindow::LeaveAssist() {}

bool MessageWindow::DeliverOrWait(unsigned /*timeoutMs*/) {
  return false;
}

void MessageWindow::WakeAssistants() {}

void MessageWindow::WakeForStop(unsigned timeoutMs) {
  if (m_Hwnd != nullptr) {
    SendMessageTimeoutA(static_cast<HWND>(m_Hwnd), WM_CLOSE, 0, 0, SMTO_NORMAL, timeoutMs, nullptr);
  }
  // Ends the loop also when the window is already gone.
  PostThreadMessageA(m_Thread.Id(), WM_QUIT, 0, 0);
}

void MessageWindow::ReleaseBackend() {
  if (m_Backend->usesClass) {
    std::lock_guard<std::mutex> lock(ClassMutex());
    auto found = ClassUses().find(m_ClassName);
    if (found != ClassUses().end() && --found->second.windows == 0) {
      if (found->second.registeredHere && UnregisterClassA(m_ClassName.c_str(), nullptr) == 0) {
        UnregisterClassA(m_ClassName.c_str(), GetModuleHandleA(nullptr));  // as registered
      }
      ClassUses().erase(found);
    }
  }
  delete m_Backend;
  m_Backend = nullptr;
}

}  // namespace axi::platform
