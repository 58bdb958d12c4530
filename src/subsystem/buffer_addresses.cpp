#include "subsystem/buffer_addresses.h"

namespace axi {

int BufferAddresses::Get(VxBufferHandle buffer, void** data) {
  // Held across the library's answer too (rare: once per buffer), so a buffer freed
  // meanwhile cannot be remembered after it was forgotten.
  std::lock_guard<std::mutex> lock(m_Lock);
  const auto known = m_Known.find(buffer);
  if (known != m_Known.end()) {
    *data = known->second;
    return 0;
  }
  void* address = nullptr;
  const int result = vxMemGetBufferPtr(buffer, &address);
  *data = address;
  if (result == 0 && address != nullptr) m_Known[buffer] = address;
  return result;
}

int BufferAddresses::Free(VxBufferHandle buffer) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Known.erase(buffer);
  }
  return vxMemFreeBuffer(buffer);
}

}  // namespace axi
