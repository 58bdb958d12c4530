// POSIX: attach and detach for libaxi.so: a static object constructed when the library is
// loaded and destroyed when it is unloaded (or the process exits normally).
#include "interface/library.h"

namespace {

class LoadHooks {
 public:
  LoadHooks() : m_Attached(axi::LibraryAttach()) {}
  ~LoadHooks() {
    if (m_Attached) axi::LibraryDetach();
  }
  LoadHooks(const LoadHooks&) = delete;
  LoadHooks& operator=(const LoadHooks&) = delete;

 private:
  // A shared library cannot refuse to load: without registries the exports that need
  // them answer with a code instead.
  bool m_Attached;
};

const LoadHooks gLoadHooks;

}  // namespace
