// win32/: the simulated driver's Windows pieces, declared in engine/ (PlatformPost,
// RunEngine::StopAtUnload); posix/ holds the same for POSIX. Built on Windows only.
// May include engine/ and what it includes.
//
// Windows: library unload runs under the loader lock, where no thread may be waited
// for (and at process exit the clock thread is already gone). The thread is only told
// to end; it also ends by itself once no clocked run is left, and at reset.
#include "engine/simulator.h"

namespace vxsim {

void RunEngine::StopAtUnload(Simulator&) {
  quit_ = true;
}

}  // namespace vxsim
