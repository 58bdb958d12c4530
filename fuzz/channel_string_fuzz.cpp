// Fuzzes the channel-selection string through AxiSelectChannels on an analog input, an
// analog output and a counter of the built-in board. Input: one byte choosing the task,
// one byte of gain (signed), then the text. A selection that succeeds must report the
// list the task holds, and the task must still answer a read afterwards.
#include <cstddef>
#include <cstdint>
#include <string>

#include "axi/axi.h"
#include "fuzz_support.h"
#include "vxsim.h"

namespace {

int gTasks[3] = {0, 0, 0};
const int kTypes[3] = {AXI_SS_ANALOG_INPUT, AXI_SS_ANALOG_OUTPUT, AXI_SS_COUNTER_TIMER};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  axi::fuzz::AttachLibraryOnce();
  vxSimReset();
  vxSimSetClock(1);
  for (int i = 0; i < 3; ++i) {
    const int code = AxiCreateTask(&gTasks[i], "SIM0", kTypes[i], 0, AXI_INPUT_SINGLE_ENDED);
    FUZZ_CHECK(code == 0, "task of type %d not created: %d", kTypes[i], code);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int which = data[0] % 3;
  int* task = &gTasks[which];
  const int gain = static_cast<int8_t>(data[1]);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  int count = -1;
  const int code = AxiSelectChannels(&count, task, text.c_str(), gain, -10.0, 10.0);
  FUZZ_CHECK(axi::fuzz::IsResultCode(code), "selection gave %d", code);
  if (code == 0) {
    int largest = 0;
    int listed = -1;
    FUZZ_CHECK(AxiChannelListProperties(task, &largest, &listed) == 0, "no list properties");
    FUZZ_CHECK(listed == count, "selection reported %d channels, the task holds %d", count, listed);
    // Single channels need a token each; ranges are limited by the driver's list size.
    FUZZ_CHECK(count >= 0 && static_cast<size_t>(count) <= text.size() + 1 + 4096u,
               "%d channels from %zu characters", count, text.size());
  }
  if (kTypes[which] == AXI_SS_ANALOG_INPUT) {
    // One scan of whatever was selected: the driver refuses channels it lacks.
    int listed = 0;
    int largest = 0;
    AxiChannelListProperties(task, &largest, &listed);
    if (listed > 0 && listed <= 64) {
      double values[64];
      unsigned arraySize = 64;
      unsigned samples = 1;
      unsigned channels = static_cast<unsigned>(listed);
      const int read = AxiReadDblData2D(&arraySize, values, task, &samples, &channels, 0.0, 0);
      FUZZ_CHECK(axi::fuzz::IsResultCode(read), "read gave %d", read);
    }
  }
  return 0;
}
