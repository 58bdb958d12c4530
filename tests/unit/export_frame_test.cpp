/*
 * Checks the layer between the exported calls and the code behind them: ResultOf turns exceptions
 * into result codes, ArgumentChecks settles a call at its first deciding check, and TaskExport
 * runs neither callback for a null handle. The trace tests call real exports while a TraceLines
 * object is the registered observer. Its Take empties the collected lines, so each comparison
 * covers what was traced since the previous one.
 */
#include "interface/export_frame.h"

#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_calls.h"

namespace axi {
namespace {

TEST(ExportFrameTest, EveryExceptionBecomesAResultCode) {
  EXPECT_EQ(ResultOf([] { return 7; }), 7);
  EXPECT_EQ(ResultOf([]() -> int { throw AxException(5); }), 5) << "a driver code passes";
  EXPECT_EQ(ResultOf([]() -> int { throw AxException(1046); }), 1046);
  EXPECT_EQ(ResultOf([]() -> int { throw std::bad_alloc(); }), AXI_E_NO_MEMORY);
  EXPECT_EQ(ResultOf([]() -> int { throw std::runtime_error("x"); }), AXI_E_UNKNOWN);
  // An int has no std::exception base, so a handler for that type alone would let it through.
  EXPECT_EQ(ResultOf([]() -> int { throw 3; }), AXI_E_UNKNOWN);
}

TEST(ExportFrameTest, TheFirstDecidingCheckWinsAndLaterOnesAreNotEvaluated) {
  int evaluated = 0;
  const auto counted = [&] {
    ++evaluated;
    return true;
  };
  // Refuse(false, 1) decides nothing and Refuse(true, 2) settles the result at 2, which the later
  // checks cannot replace. RefuseWhen takes a callable so that a settled chain can skip it,
  // leaving evaluated at 0.
  const ArgumentChecks first =
      ArgumentChecks().Refuse(false, 1).Refuse(true, 2).Refuse(true, 3).RefuseWhen(counted, 4);
  EXPECT_TRUE(first.Decided());
  EXPECT_EQ(first.Result(), 2);
  EXPECT_EQ(evaluated, 0);

  // An early success is a decision too: the result is AXI_OK, so Decided() is what tells it from a
  // chain that lets the call go on.
  const ArgumentChecks early = ArgumentChecks().SucceedWhen(true).Refuse(true, 3);
  EXPECT_TRUE(early.Decided());
  EXPECT_EQ(early.Result(), AXI_OK);

  const ArgumentChecks none = ArgumentChecks().Refuse(false, 1).RefuseWhen([] { return false; }, 2);
  EXPECT_FALSE(none.Decided());
}

TEST(ExportFrameTest, ANullHandleEndsTheCallBeforeTheOtherChecks) {
  bool checked = false;
  bool operated = false;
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

class TraceLines {
 public:
  // Observe is static, so the object travels as the context pointer; the destructor unregisters it
  // before the members it writes to are gone.
  TraceLines() { SetTraceObserver(&TraceLines::Observe, this); }
  ~TraceLines() { SetTraceObserver(nullptr, nullptr); }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(m_Mutex);
    return std::move(m_Lines);
  }

 private:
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
    TraceLines lines;
    int unknown = 12345;
    EXPECT_EQ(call.call(&unknown), AXI_E_INVALID_TASK) << call.name;
    // entryText carries no newline, while the observer receives the line with one.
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
  EXPECT_EQ(lines.Take(), std::vector<std::string>{}) << "these two trace nothing";
  const int none = 12345;
  EXPECT_EQ(AxiSimultaneousStart(&none, 1), AXI_E_INVALID_TASK);
  EXPECT_EQ(lines.Take(), std::vector<std::string>{"Entering AxiSimultaneousStart()\n"});
}

}  // namespace
}  // namespace axi
