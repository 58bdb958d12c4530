#include "platform/platform.h"

namespace axi::platform {

const char* const kSettingsKey = "SOFTWARE\\Korvane, Inc\\Sorvik3\\3.0.0.0";

int ReadSettingDword(const std::string& valueName, uint32_t* value) {
  return ReadRegistryDword(kSettingsKey, valueName, value);
}

}  // namespace axi::platform
