// Test support for the task and subsystem tests: tasks built directly on subsystems of
// the simulated driver (no exports), the driver's call log and the trace lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/trace.h"
#include "interface/library.h"
#include "subsystem/subsystem.h"
#include "task/task.h"
#include "vxdaapi.h"
#include "vxsim.h"

namespace axi::test {

// Board T0: every kind of subsystem; digital input 0 reads digital output 0 back, counter/timer
// element 2 is a quadrature decoder (host element 0), element 3 is not (host element 1).
// Board T1: a 24-bit analog input. The clock is manual: nothing runs by itself.
inline const char* const kTestBoards = R"({
  "clock": "manual",
  "boards": [
    { "name": "T0", "model": "KR1108", "serial": 4242,
      "subsystems": [
        { "type": 0, "element": 0, "channels": 16, "resolution": 16, "encoding": 200,
          "range": [-10.0, 10.0], "gains": [1, 2, 4, 8],
          "clock": { "base": 20000000.0, "min": 0.5, "max": 500000.0 },
          "values": { "200": [[1.0, 10.0], [2.0, 20.0], [3.0, 30.0]] } },
        { "type": 1, "element": 0, "channels": 2, "resolution": 16 },
        { "type": 2, "element": 0, "lines": 32,
          "signals": { "default": { "shape": "loopback", "board": "T0", "type": 3,
                                    "element": 0, "channel": 0 } } },
        { "type": 2, "element": 1, "lines": 32 },
        { "type": 3, "element": 0, "lines": 32 },
        { "type": 5, "element": 0 },
        { "type": 5, "element": 1 },
        { "type": 5, "element": 3 },
        { "type": 5, "element": 2, "capabilities": { "101": 1 } }
      ] },
    { "name": "T1", "model": "KR4416",
      "subsystems": [ { "type": 0, "element": 0, "channels": 8, "resolution": 24,
                        "encoding": 201 } ] }
  ]
})";

// Host subsystem types as the tests name them.
enum HostType { kAin = 0, kAout = 1, kDin = 2, kDout = 3, kQuad = 4, kCtr = 5 };

class SubsystemTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LibraryAttach()); }

  void SetUp() override {
    ASSERT_EQ(0, vxSimLoadConfig(kTestBoards)) << vxSimLastError();
    SetTraceObserver(&SubsystemTest::Observe, this);
  }

  void TearDown() override {
    m_Tasks.clear();
    for (VxBoardHandle board : m_Boards) vxDaCloseBoard(board);
    m_Boards.clear();
    SetTraceObserver(nullptr, nullptr);
    vxSimReset();
  }

  // A task on the board's subsystem of that host type and element; the result of
  // OpenSubsystem in *result. The subsystem handle is taken as task creation takes it
  // (a quadrature decoder is the driver's counter/timer element + 2); a type without a
  // subsystem kind gets the handle of counter/timer 1.
  AxTask* MakeTask(const char* board, int type, int element, int* result,
                   int inputConfiguration = 100) {
    VxBoardHandle boardHandle = 0;
    EXPECT_EQ(0, vxDaOpenBoard(board, &boardHandle));
    m_Boards.push_back(boardHandle);
    int driverType = type == kQuad ? VX_SS_CT : type;
    int driverElement = type == kQuad ? element + 2 : element;
    if (type < kAin || type > kCtr) {
      driverType = VX_SS_CT;
      driverElement = 1;
    }
    VxSubsystemHandle subsystem = 0;
    EXPECT_EQ(0, vxDaGetDASS(boardHandle, driverType, driverElement, &subsystem));
    m_Tasks.push_back(std::make_unique<AxTask>());
    AxTask* task = m_Tasks.back().get();
    task->SetHandles(boardHandle, subsystem, 0);
    *result = task->OpenSubsystem(type, element, inputConfiguration);
    return task;
  }

  // A task whose subsystem opened; the test fails at once otherwise.
  AxTask* Open(int type, int element = 0, const char* board = "T0") {
    int result = -1;
    AxTask* task = MakeTask(board, type, element, &result);
    EXPECT_EQ(0, result);
    return task;
  }

  static std::string CallLog() {
    const size_t length = vxSimCallLog(nullptr, 0);
    std::string log(length + 1, '\0');
    vxSimCallLog(&log[0], log.size());
    log.resize(length);
    return log;
  }

  // The calls of the log whose line starts with the name, e.g. "vxDaConfig(".
  static int CallCount(const std::string& prefix) {
    const std::string log = CallLog();
    int count = 0;
    size_t position = 0;
    while (position < log.size()) {
      size_t end = log.find('\n', position);
      if (end == std::string::npos) end = log.size();
      if (log.compare(position, prefix.size(), prefix) == 0) ++count;
      position = end + 1;
    }
    return count;
  }

  std::vector<std::string> Traces() {
    std::lock_guard<std::mutex> lock(m_TraceLock);
    return m_Traces;
  }
  void ClearTraces() {
    std::lock_guard<std::mutex> lock(m_TraceLock);
    m_Traces.clear();
  }
  // How often the text was traced (a trace line is the text and "\n").
  int TraceCount(const std::string& text) {
    int count = 0;
    for (const std::string& traced : Traces()) count += traced == text + "\n" ? 1 : 0;
    return count;
  }

 private:
  static void Observe(const std::string& line, void* context) {
    auto* self = static_cast<SubsystemTest*>(context);
    std::lock_guard<std::mutex> lock(self->m_TraceLock);
    self->m_Traces.push_back(line);
  }

  std::vector<VxBoardHandle> m_Boards;
  std::vector<std::unique_ptr<AxTask>> m_Tasks;
  std::mutex m_TraceLock;
  std::vector<std::string> m_Traces;
};

}  // namespace axi::test
