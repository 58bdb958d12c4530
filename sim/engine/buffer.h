// A sample buffer of the buffer library. The host owns it unless a subsystem's queue
// holds it (`holder` set).
#ifndef VXSIM_BUFFER_H
#define VXSIM_BUFFER_H

#include <cstdint>
#include <memory>

namespace vxsim {

class Subsystem;

struct Buffer {
  uint64_t handle = 0;
  unsigned samples = 0;
  unsigned bytesPerSample = 0;
  unsigned valid = 0;
  std::unique_ptr<unsigned char[]> data;
  Subsystem* holder = nullptr;
};

}  // namespace vxsim

#endif
