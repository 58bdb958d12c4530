/*
 * Exercises the layer that exported functions run in: exceptions become result codes, argument
 * checks decide in order, a task handle is looked up, and calls are traced. The first tests drive
 * its building blocks directly with lambdas; the later ones call real exports and compare the
 * trace lines they leave. No task is created here, so the handle 12345 names none and task exports
 * end with AXI_E_INVALID_TASK. The trace observer and the detail switch outlast a single call, so
 * two scope objects set them and put them back when a test ends.
 */
#include "interface/export_frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_calls.h"

namespace axi {
namespace {

// Codes carried by an AxException pass through unchanged, std::bad_alloc has a code of its own,
// and the rest become AXI_E_UNKNOWN, even a thrown int, which only a catch-all handler can stop.
// The lambdas spell out their int result because a body that only throws would be deduced as void.
TEST(ExportFrameTest, EveryExceptionBecomesAResultCode) {
  EXPECT_EQ(ResultOf([] { return 7; }), 7);
  EXPECT_EQ(ResultOf([]() -> int { throw AxException(5); }), 5) << "a driver code passes";
  EXPECT_EQ(ResultOf([]() -> int { throw AxException(1046); }), 1046);
  EXPECT_EQ(ResultOf([]() -> int { throw std::bad_alloc(); }), AXI_E_NO_MEMORY);
  EXPECT_EQ(ResultOf([]() -> int { throw std::runtime_error("x"); }), AXI_E_UNKNOWN);
  EXPECT_EQ(ResultOf([]() -> int { throw 3; }), AXI_E_UNKNOWN);
}

TEST(ExportFrameTest, TheFirstDecidingCheckWinsAndLaterOnesAreNotEvaluated) {
  int evaluated = 0;
  // Would refuse if it were run, so the counter shows whether RefuseWhen called it.
  const auto counted = [&] {
    ++evaluated;
    return true;
  };
  // The false condition passes, the second check decides with 2, the third cannot replace that,
  // and the callable is left alone.
  const ArgumentChecks first =
      ArgumentChecks().Refuse(false, 1).Refuse(true, 2).Refuse(true, 3).RefuseWhen(counted, 4);
  EXPECT_TRUE(first.Decided());
  EXPECT_EQ(first.Result(), 2);
  EXPECT_EQ(evaluated, 0);

  // An early success is a decision too. Its result is AXI_OK, so callers need Decided() to tell it
  // from checks that found nothing.
  const ArgumentChecks early = ArgumentChecks().SucceedWhen(true).Refuse(true, 3);
  EXPECT_TRUE(early.Decided());
  EXPECT_EQ(early.Result(), AXI_OK);

  const ArgumentChecks none = ArgumentChecks().Refuse(false, 1).RefuseWhen([] { return false; }, 2);
  EXPECT_FALSE(none.Decided());
}

TEST(ExportFrameTest, ANullHandleEndsTheCallBeforeTheOtherChecks) {
  bool checked = false;
  bool operated = false;
  // Each lambda only raises its flag and reports no error, so the code returned must come from the
  // null handle itself.
  const int result = TaskExport(
      "Entering AxiTest()", nullptr,
      [&] {
        checked = true;
        return ArgumentChecks();
      },
      [&](AxTask&) {
        operated = true;
        return 0;
      });
  EXPECT_EQ(result, AXI_E_INVALID_TASK);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(operated);
}

// Collects trace lines while it lives. The observer receives this object's address as its context,
// so the object must stay where it is until its destructor unregisters it. Use one at a time: the
// destructor clears the observer whoever set it.
class TraceLines {
 public:
  TraceLines() { SetTraceObserver(&TraceLines::Observe, this); }
  ~TraceLines() { SetTraceObserver(nullptr, nullptr); }
  // Hands over the lines and leaves the list empty, since a moved-from vector is empty after move
  // construction. A second Take() therefore returns only what was traced in between.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(m_Mutex);
    return std::move(m_Lines);
  }

 private:
  // Static, because the observer is a plain function with a context pointer. The lock lets lines
  // arrive from a thread other than the one that calls Take().
  static void Observe(const std::string& line, void* context) {
    auto* self = static_cast<TraceLines*>(context);
    std::lock_guard<std::mutex> hold(self->m_Mutex);
    self->m_Lines.push_back(line);
  }
  std::mutex m_Mutex;
  std::vector<std::string> m_Lines;
};

// A handle that names no task: the export traces its entry text and nothing else.
TEST(ExportFrameTest, EachExportTracesItsEntryTextOnlyForAnUnknownTask) {
  for (const testing_support::ExportCall& call : testing_support::TaskExportCalls()) {
    // A fresh collector for each export keeps one call's lines out of the next comparison.
    TraceLines lines;
    int unknown = 12345;
    EXPECT_EQ(call.call(&unknown), AXI_E_INVALID_TASK) << call.name;
    EXPECT_EQ(lines.Take(), std::vector<std::string>{std::string(call.entryText) + "\n"})
        << call.name;
  }
}

TEST(ExportFrameTest, TheExportsWithoutATaskTraceTheirOwnWay) {
  TraceLines lines;
  int length = 0;
  AxiGetErrorString(&length, 1021);
  AxiGetErrorString(&length, 5);
  int count = 0;
  AxiGetBoardNames(&count, 0, nullptr);
  // This also empties the collector, so the comparison at the end sees the start call alone.
  EXPECT_EQ(lines.Take(), std::vector<std::string>{}) << "these two trace nothing";
  const int none = 12345;
  EXPECT_EQ(AxiSimultaneousStart(&none, 1), AXI_E_INVALID_TASK);
  EXPECT_EQ(lines.Take(), std::vector<std::string>{"Entering AxiSimultaneousStart()\n"});
}

// Detail on for one test; the plain lines come back afterwards.
class DetailedTrace {
 public:
  DetailedTrace() { SetTraceDetail(true); }
  ~DetailedTrace() { SetTraceDetail(false); }
};

// The lines of a detailed trace without their time and thread prefix, which each must have.
std::vector<std::string> WithoutPrefix(const std::vector<std::string>& lines) {
  // Matches a start such as "t=152us tid=7 | ". It is static so that the expression is compiled
  // once.
  static const std::regex prefix(R"(^t=[0-9]+us tid=[0-9]+ \| )");
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A line lacking the prefix is reported and kept as it is.
    EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    texts.push_back(std::regex_replace(line, prefix, ""));
  }
  return texts;
}

// Addresses differ from run to run: "0x..." stands for each.
std::string Address(const void* pointer) {
  char text[32];
  // The fixed format gives the same text everywhere, whereas the output of %p depends on the C
  // library. Sixteen digits, "0x" and the terminator fit easily in the buffer.
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  return text;
}

TEST(ExportFrameTest, ADetailedTraceShowsTheArgumentsAndTheResultWithItsText) {
  DetailedTrace detail;
  TraceLines lines;
  int count = 7;
  int unknown = 12345;
  EXPECT_EQ(AxiSelectChannels(&count, &unknown, "0:3", 2, -5.0, 2.5), AXI_E_INVALID_TASK);
  // The handle is as unknown as before, yet the result is a different code: the argument checks
  // come before the task lookup. A null string is traced as null without quotes, and 0.1 without
  // extra digits.
  EXPECT_EQ(AxiSelectChannels(&count, &unknown, nullptr, 1, 0.1, 1e300),
            AXI_E_INVALID_RESULT_POINTER);
  EXPECT_EQ(
      WithoutPrefix(lines.Take()),
      (std::vector<std::string>{
          "call AxiSelectChannels(channelCount=" + Address(&count) +
              ", *taskHandle=12345, channels=\"0:3\", gain=2, rangeMin=-5, rangeMax=2.5)\n",
          "Entering AxiSelectChannels()\n", "return AxiSelectChannels = 1021 \"Invalid task\"\n",
          "call AxiSelectChannels(channelCount=" + Address(&count) +
              ", *taskHandle=12345, channels=null, gain=1, rangeMin=0.1, rangeMax=1e+300)\n",
          "Entering AxiSelectChannels()\n",
          "return AxiSelectChannels = 1041 \"Parameter provided for return value is invalid\"\n"}));
}

// What a call wrote appears on its return line; the text export shows its text.
TEST(ExportFrameTest, ADetailedTraceShowsWhatASuccessfulCallWrote) {
  DetailedTrace detail;
  TraceLines lines;
  int boards = -1;
  ASSERT_EQ(AxiGetBoardNames(&boards, 0, nullptr), AXI_OK);
  int length = 0;
  AxiGetErrorString(&length, AXI_E_INVALID_TASK);
  // The expected board count is read back after the call, so this checks that the trace agrees
  // with the variable, not how many boards there are. The length 12 counts the characters of
  // "Invalid task" without a terminator.
  EXPECT_EQ(
      WithoutPrefix(lines.Take()),
      (std::vector<std::string>{
          "call AxiGetBoardNames(boardCount=" + Address(&boards) + ", index=0, boardName=null)\n",
          "return AxiGetBoardNames = 0 \"No Error\" (*boardCount=" + std::to_string(boards) + ")\n",
          "call AxiGetErrorString(length=" + Address(&length) + ", code=1021)\n",
          "return AxiGetErrorString = \"Invalid task\" (*length=12)\n"}));
}

// Every export that looks a task up: its call line, its plain entry line, its return line.
TEST(ExportFrameTest, EveryTaskExportTracesItsCallAndItsReturnInDetail) {
  DetailedTrace detail;
  for (const testing_support::ExportCall& call : testing_support::TaskExportCalls()) {
    TraceLines lines;
    int unknown = 12345;
    EXPECT_EQ(call.call(&unknown), AXI_E_INVALID_TASK) << call.name;
    const std::vector<std::string> texts = WithoutPrefix(lines.Take());
    // ASSERT, because the lines below index three elements and would read past the end of a
    // shorter list.
    ASSERT_EQ(texts.size(), 3u) << call.name;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(texts[0].rfind(std::string("call ") + call.name + "(", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("*taskHandle=12345"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], std::string(call.entryText) + "\n");
    // In-and-out values the call read follow; nothing it would have written.
    EXPECT_EQ(texts[2].rfind(std::string("return ") + call.name + " = 1021 \"Invalid task\"", 0),
              0u)
        << texts[2];
  }
}

}  // namespace
}  // namespace axi
