// Windows: the loader's notifications for axi.dll: the library comes into being at process attach
// and is discarded at process detach. Thread attach and detach do nothing.
#include <windows.h>

#include "interface/library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return axi::LibraryAttach() ? TRUE : FALSE;  // FALSE: the library does not load
    case DLL_PROCESS_DETACH:
      // Under the loader lock: only what must be done. A non-null `reserved` means the
      // process is ending; the driver may be gone already, so nothing is closed then.
      axi::LibraryDetach(reserved != nullptr);
      return TRUE;
    default:
      return TRUE;
  }
}
