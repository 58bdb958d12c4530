#include "log/call_log.h"

#include <cstdio>

namespace vxsim {
namespace {

using Form = CallLog::StoredArg::Form;

std::string QuoteText(const char* text) {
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

void SetWord(CallLog::StoredArg& a, const char* word) {
  a.form = Form::kWord;
  a.value.word = word;
}

void AppendArg(std::string& line, const CallLog::StoredArg& a, const std::string* text) {
  switch (a.form) {
    case Form::kSigned:
      line += std::to_string(a.value.i);
      break;
    case Form::kUnsigned:
      line += std::to_string(a.value.u);
      break;
    case Form::kDouble: {
      char formatted[64];
      std::snprintf(formatted, sizeof formatted, "%g", a.value.d);
      line += formatted;
      break;
    }
    case Form::kText:
      line += *text;
      break;
    case Form::kWord:
      line += a.value.word;
      break;
    case Form::kName:
      line += a.letter;
      line += std::to_string(a.number);
      break;
    case Form::kUnknown:
      line += '?';
      line += std::to_string(a.value.u);
      break;
  }
}

}  // namespace

CallLog::StoredArg& CallLog::Pending::Next() {
  ++count_;
  if (count_ <= kInline) return inline_[count_ - 1];
  more_.emplace_back();
  return more_.back();
}

void CallLog::Begin(Pending& call, const char* name, std::initializer_list<LogArg> args,
                    const HandleTable& handles) {
  call.name_ = name;
  for (const LogArg& a : args) {
    StoredArg& stored = call.Next();
    switch (a.kind) {
      case LogArg::Kind::kSigned:
        stored.form = Form::kSigned;
        stored.value.i = a.i;
        break;
      case LogArg::Kind::kUnsigned:
        stored.form = Form::kUnsigned;
        stored.value.u = a.u;
        break;
      case LogArg::Kind::kDouble:
        stored.form = Form::kDouble;
        stored.value.d = a.d;
        break;
      case LogArg::Kind::kText:
        if (a.p == nullptr) {
          SetWord(stored, "NULL");
        } else {
          stored.form = Form::kText;
          call.texts_.push_back(QuoteText(static_cast<const char*>(a.p)));
        }
        break;
      case LogArg::Kind::kOut:
        SetWord(stored, a.p == nullptr ? "NULL" : "*");
        break;
      case LogArg::Kind::kHandle:
        if (handles.Describe(a.u, &stored.letter, &stored.number)) {
          stored.form = Form::kName;
        } else {
          stored.form = Form::kUnknown;
          stored.value.u = a.u;
        }
        break;
      case LogArg::Kind::kCallback:
        SetWord(stored, a.u != 0 ? "proc" : "NULL");
        break;
      case LogArg::Kind::kTarget:
        if (a.p == nullptr) {
          SetWord(stored, "NULL");
        } else {
          stored.form = Form::kName;
          stored.letter = 'T';
          stored.number = TargetNumber(a.p);
        }
        break;
    }
  }
}

void CallLog::Append(const Pending& call, int result) {
  // Everything that can run out of memory comes first and is undone if it does, so a
  // line joins the log whole or not at all.
  records_.Reserve(records_.Size() + 1);
  args_.Reserve(args_.Size() + call.Count());
  const std::size_t textsBefore = texts_.size();
  try {
    for (const std::string& text : call.Texts()) texts_.push_back(text);
  } catch (...) {
    texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(textsBefore), texts_.end());
    throw;
  }
  if (records_.Size() == kMaxRecords) DropOldest();
  for (std::size_t i = 0; i < call.Count(); ++i) args_.PushBack(call.At(i));
  records_.PushBack(Record{call.Name(), result, static_cast<uint16_t>(call.Count()),
                           static_cast<uint16_t>(call.Texts().size())});
}

void CallLog::DropOldest() {
  const Record& oldest = records_[0];
  args_.PopFront(oldest.argCount);
  if (oldest.textCount != 0) texts_.erase(texts_.begin(), texts_.begin() + oldest.textCount);
  records_.PopFront(1);
}

std::string CallLog::Text() const {
  std::string text;
  std::size_t arg = 0;
  auto quoted = texts_.begin();
  for (std::size_t r = 0; r < records_.Size(); ++r) {
    const Record& record = records_[r];
    text += record.name;
    text += '(';
    for (uint16_t i = 0; i < record.argCount; ++i, ++arg) {
      if (i != 0) text += ", ";
      const StoredArg& stored = args_[arg];
      AppendArg(text, stored, stored.form == Form::kText ? &*quoted++ : nullptr);
    }
    text += ") = ";
    text += std::to_string(record.result);
    text += '\n';
  }
  return text;
}

void CallLog::Clear() {
  records_.Clear();
  args_.Clear();
  texts_.clear();
}

void CallLog::Reset() {
  // The storage stays: the next description's calls fill memory already touched.
  records_.Clear();
  args_.Clear();
  texts_.clear();
  targets_.clear();
}

unsigned CallLog::TargetNumber(const void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) {
    it = targets_.emplace(target, static_cast<unsigned>(targets_.size() + 1)).first;
  }
  return it->second;
}

}  // namespace vxsim
