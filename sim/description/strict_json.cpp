#include "description/strict_json.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <vector>

#include "description/description_limits.h"

namespace vxsim {
namespace {

using nlohmann::json;

constexpr std::size_t kLongestQuote = 64;
constexpr std::size_t kLongestParseError = 200;

std::string PlainOrQuoted(const std::string& key) {
  const bool plain = !key.empty() && key.size() <= kLongestQuote &&
                     std::isalpha(static_cast<unsigned char>(key[0])) &&
                     key.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyz"
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
  return plain ? key : QuotedInMessage(key);
}

// A first pass over the text that builds nothing: it counts the values and checks each
// object's keys, knowing where it is so that a refusal names the place.
class Checker : public nlohmann::json_sax<json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }

  bool start_object(std::size_t) override {
    if (!Value()) return false;
    frames_.push_back(Frame{true, {}, {}, 0});
    return true;
  }
  bool key(string_t& key) override {
    Frame& frame = frames_.back();
    if (!frame.keys.insert(key).second) {
      return Refuse(PathTo(frames_.size() - 1), "key " + QuotedInMessage(key) + " is given twice");
    }
    frame.key = key;
    return true;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    if (!Value()) return false;
    frames_.push_back(Frame{false, {}, {}, 0});
    return true;
  }
  bool end_array() override { return End(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The message ends with the token read last, which may be the rest of a long text.
    std::string what = e.what();
    if (what.size() > kLongestParseError) what = what.substr(0, kLongestParseError) + "...";
    error_ = "not valid JSON: " + what;
    return false;
  }

  const std::string& Error() const { return error_; }

 private:
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;       // the member being read (objects)
    std::size_t elements;  // begun so far, the last being read (arrays)
  };

  // Every value starts here; a scalar also ends here.
  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().elements;
    if (++values_ > kMostJsonValues) {
      return Refuse(PathTo(frames_.size()), "the description holds more than " +
                                                std::to_string(kMostJsonValues) + " JSON values");
    }
    return true;
  }

  bool End() {
    frames_.pop_back();
    return true;
  }

  // The place of the value being read inside the first `depth` open containers, as the
  // description's messages write it.
  std::string PathTo(std::size_t depth) const {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) {
      const Frame& frame = frames_[i];
      if (frame.object) {
        if (!path.empty()) path += ".";
        path += PlainOrQuoted(frame.key);
      } else {
        path += "[" + std::to_string(frame.elements - 1) + "]";
      }
    }
    return path;
  }

  bool Refuse(const std::string& path, const std::string& what) {
    error_ = path.empty() ? what : path + ": " + what;
    return false;
  }

  std::vector<Frame> frames_;
  std::size_t values_ = 0;
  std::string error_;
};

}  // namespace

std::string QuotedInMessage(const std::string& text) {
  if (text.size() <= kLongestQuote) return "\"" + text + "\"";
  return "\"" + text.substr(0, kLongestQuote) + "\"... (" + std::to_string(text.size()) +
         " characters)";
}

bool ParseStrictJson(const std::string& text, json& out, std::string& error) {
  if (text.size() > kLargestDescriptionBytes) {
    error = "the description is longer than the " + std::to_string(kLargestDescriptionBytes) +
            " bytes (4 MiB) allowed";
    return false;
  }
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    const std::size_t lineStart = text.rfind('\n', nul);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
    const std::size_t column = lineStart == std::string::npos ? nul + 1 : nul - lineStart;
    error = "a NUL byte at line " + std::to_string(line) + ", column " + std::to_string(column);
    return false;
  }
  Checker checker;
  if (!json::sax_parse(text, &checker)) {
    error = checker.Error();
    return false;
  }
  out = json::parse(text);
  return true;
}

}  // namespace vxsim
