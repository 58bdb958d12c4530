// Win32 registry: one REG_DWORD under HKEY_LOCAL_MACHINE.
#include <windows.h>

#include <cstring>

#include "platform/platform.h"

namespace axi::platform {

int ReadRegistryDword(const std::string& subKey, const std::string& valueName, uint32_t* value) {
  if (value == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  HKEY key = nullptr;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (result != ERROR_SUCCESS) {
    return static_cast<int>(result);
  }
  DWORD type = REG_NONE;
  BYTE data[4] = {};
  DWORD size = sizeof(data);
  result = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) {
    return static_cast<int>(result);
  }
  // A short string or binary value would fit the buffer but is no number.
  if (type != REG_DWORD || size != sizeof(data)) {
    return ERROR_INVALID_DATA;
  }
  std::memcpy(value, data, sizeof(data));
  return ERROR_SUCCESS;
}

}  // namespace axi::platform
