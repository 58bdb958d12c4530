/*
 * Turns the fields of a page's JSON command into checked C++ values and builds the error message a
 * page receives. The typed readers fetch their value through Field and check its type before
 * converting it, so a wrong type ends in a ProtocolError that names the field instead of an
 * exception from the JSON library.
 */
#include "messages.h"

#include <cmath>
#include <cstdlib>

namespace axitool::panel {

namespace {

const nlohmann::json& Field(const nlohmann::json& message, const char* name) {
  // On a JSON value that is not an object, find gives end(), so an array or a bare number sent as
  // a message is reported as a missing field too.
  const auto it = message.find(name);
  if (it == message.end()) throw ProtocolError(std::string("field \"") + name + "\" is missing");
  return *it;
}

}  // namespace

double NumberField(const nlohmann::json& message, const char* name) {
  const nlohmann::json& value = Field(message, name);
  if (!value.is_number()) throw ProtocolError(std::string("\"") + name + "\" is not a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) throw ProtocolError(std::string("\"") + name + "\" is not finite");
  return number;
}

int IntegerField(const nlohmann::json& message, const char* name) {
  const nlohmann::json& value = Field(message, name);
  // Compared as long long, so 3000000000 is refused before get<int> could narrow it. 3.0 is
  // refused as well, because the parser stores it as a floating-point number.
  if (!value.is_number_integer() || value.get<long long>() < -2147483647LL ||
      value.get<long long>() > 2147483647LL) {
    throw ProtocolError(std::string("\"") + name + "\" is not a whole number");
  }
  return value.get<int>();
}

std::string TextField(const nlohmann::json& message, const char* name) {
  const nlohmann::json& value = Field(message, name);
  if (!value.is_string()) throw ProtocolError(std::string("\"") + name + "\" is not a text");
  return value.get<std::string>();
}

std::vector<int> IntegerListField(const nlohmann::json& message, const char* name,
                                  std::size_t maxSize) {
  const nlohmann::json& value = Field(message, name);
  if (!value.is_array() || value.size() > maxSize) {
    throw ProtocolError(std::string("\"") + name + "\" is not a list of at most " +
                        std::to_string(maxSize) + " numbers");
  }
  std::vector<int> list;
  for (const nlohmann::json& item : value) {
    if (!item.is_number_integer() || item.get<long long>() < 0 || item.get<long long>() > 1000000) {
      throw ProtocolError(std::string("\"") + name + "\" holds an item that is no channel number");
    }
    list.push_back(item.get<int>());
  }
  return list;
}

std::string ErrorMessage(const std::string& where, const std::string& text) {
  int code = 0;
  // In "error 1004: Timeout", at + 6 is the start of 1004 and strtol stops at the colon, so code
  // becomes 1004. Only the first "error " is looked at; without a positive number and a colon
  // after it, code stays 0.
  const std::size_t at = text.find("error ");
  if (at != std::string::npos) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str() + at + 6, &end, 10);
    if (end != nullptr && *end == ':' && value > 0) code = static_cast<int>(value);
  }
  return nlohmann::json{{"type", "error"}, {"where", where}, {"code", code}, {"text", text}}.dump();
}

}  // namespace axitool::panel
