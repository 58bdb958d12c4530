#include "call_log.h"

#include <cstdio>

namespace vxsim {
namespace {

std::string QuoteText(const char* text) {
  if (text == nullptr) return "NULL";
  std::string out = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (*c == '"' || *c == '\\') {
      out += '\\';
      out += *c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += *c;
    }
  }
  return out + "\"";
}

std::string FormatDouble(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string CallLog::Format(const char* name, std::initializer_list<LogArg> args,
                            const HandleTable& handles) {
  std::string line = name;
  line += '(';
  bool first = true;
  for (const LogArg& a : args) {
    if (!first) line += ", ";
    first = false;
    switch (a.kind) {
      case LogArg::Kind::kSigned:
        line += std::to_string(a.i);
        break;
      case LogArg::Kind::kUnsigned:
        line += std::to_string(a.u);
        break;
      case LogArg::Kind::kDouble:
        line += FormatDouble(a.d);
        break;
      case LogArg::Kind::kText:
        line += QuoteText(static_cast<const char*>(a.p));
        break;
      case LogArg::Kind::kOut:
        line += a.p == nullptr ? "NULL" : "*";
        break;
      case LogArg::Kind::kHandle:
        line += handles.Name(a.u);
        break;
      case LogArg::Kind::kCallback:
        line += a.u != 0 ? "proc" : "NULL";
        break;
      case LogArg::Kind::kTarget:
        line += TargetName(a.p);
        break;
    }
  }
  line += ')';
  return line;
}

void CallLog::Append(const std::string& call, int result) {
  std::string line = call + " = " + std::to_string(result) + "\n";
  length_ += line.size();
  lines_.push_back(std::move(line));
  while (length_ > kMaxLength && lines_.size() > 1) {
    length_ -= lines_.front().size();
    lines_.pop_front();
  }
}

std::string CallLog::Text() const {
  std::string text;
  text.reserve(length_);
  for (const std::string& line : lines_) text += line;
  return text;
}

void CallLog::Clear() {
  lines_.clear();
  length_ = 0;
}

void CallLog::Reset() {
  Clear();
  targets_.clear();
}

std::string CallLog::TargetName(const void* target) {
  if (target == nullptr) return "NULL";
  auto it = targets_.find(target);
  if (it == targets_.end()) {
    it = targets_.emplace(target, static_cast<unsigned>(targets_.size() + 1)).first;
  }
  return "T" + std::to_string(it->second);
}

}  // namespace vxsim
