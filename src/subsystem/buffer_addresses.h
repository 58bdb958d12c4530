// Where the data of each driver buffer an input lent lies, asked of the buffer library
// once per buffer instead of once per finished buffer. A buffer's data does not move
// while the buffer exists, and every buffer is forgotten here before it is freed, so a
// handle value the library hands out again later never finds an old address.
// Thread-safe: the buffer handler looks up, the host's thread frees.
#pragma once

#include <mutex>
#include <unordered_map>

#include "vxmem.h"

namespace axi {

class BufferAddresses {
 public:
  // The address of `buffer`'s data: the one kept, else the buffer library's answer (kept
  // when it succeeds). Returns the library's result code.
  int Get(VxBufferHandle buffer, void** data);
  // Forgets `buffer`, then gives it back to the buffer library: its result code.
  int Free(VxBufferHandle buffer);

 private:
  std::mutex m_Lock;
  std::unordered_map<VxBufferHandle, void*> m_Known;  // guarded by m_Lock
};

}  // namespace axi
