/*
 * Checks the trace functions by comparing the exact text they emit. A test listens through
 * TraceRecorder, or names a sink in AXI_TRACE, opens it, traces, closes it and then reads what
 * arrived. The observer, the sink, the detail flag and the environment variables belong to the
 * whole process, so a test has to switch off what it switched on or the next one would see its
 * lines.
 */
#include "base/trace.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interface/library.h"

namespace axi {
namespace {

// A file name of this run's own, so that test programs running at the same time (or
// several build trees) never share a trace file.
std::filesystem::path UniqueTempPath(const char* stem) {
  // The name comes from a fresh random draw and nothing is created or reserved here, so each
  // caller removes the path before its first use as well as at the end.
  std::random_device random;
  return std::filesystem::temp_directory_path() /
         (std::string(stem) + "_" + std::to_string(random()) + ".log");
}

// Collects the lines the observer sees while it lives.
class TraceRecorder {
 public:
  // The observer receives this object's address as its context, so the recorder must stay where it
  // is until the destructor clears the registration.
  TraceRecorder() { SetTraceObserver(&TraceRecorder::Observe, this); }
  ~TraceRecorder() { SetTraceObserver(nullptr, nullptr); }
  std::vector<std::string> Lines() {
    // Lines can be added by another thread, so the copy is made under the lock and the caller
    // compares it without holding anything.
    std::lock_guard<std::mutex> hold(m_Mutex);
    return m_Lines;
  }

 private:
  static void Observe(const std::string& line, void* context) {
    auto* self = static_cast<TraceRecorder*>(context);
    std::lock_guard<std::mutex> hold(self->m_Mutex);
    self->m_Lines.push_back(line);
  }
  std::mutex m_Mutex;
  std::vector<std::string> m_Lines;
};

// An empty value removes the variable. _putenv_s does that by itself, while setenv would leave it
// defined but empty, hence the separate unsetenv branch.
void SetTraceVariable(const std::string& value) {
#ifdef _WIN32
  _putenv_s("AXI_TRACE", value.c_str());
#else
  if (value.empty()) {
    unsetenv("AXI_TRACE");
  } else {
    setenv("AXI_TRACE", value.c_str(), 1);
  }
#endif
}

// Binary mode keeps line ends as they were written. A file that cannot be opened yields an empty
// string, which then fails the caller's comparison.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TraceTest, LinesAreTheTextAndTheNumberAsDecimalWithALineEnd) {
  TraceRecorder recorder;
  Trace("Entering AxiCheckStatus()");
  Trace("VX error = ", 5);
  Trace("VX error = ", -17);
  Trace("n=", 0);
  // The smallest int has no positive counterpart, so code that negates before printing digits
  // would go wrong here.
  Trace("n=", INT_MIN);
  Trace("n=", INT_MAX);
  Trace(std::string("from a string"));
  // A null text must give an empty line, the lone "\n" at the end of the expected list.
  Trace(static_cast<const char*>(nullptr));
  EXPECT_EQ(recorder.Lines(),
            (std::vector<std::string>{"Entering AxiCheckStatus()\n", "VX error = 5\n",
                                      "VX error = -17\n", "n=0\n", "n=-2147483648\n",
                                      "n=2147483647\n", "from a string\n", "\n"}));
}

TEST(TraceTest, AFileNamedByTheVariableIsAppendedTo) {
  const auto path = UniqueTempPath("axi_trace_test");
  std::filesystem::remove(path);
  SetTraceVariable(path.string());
  // The second round reopens the same file; if opening truncated it, only "round 2" would be left.
  for (int round = 1; round <= 2; ++round) {
    OpenTraceSinkFromEnvironment();
    Trace("round ", round);
    CloseTraceSink();
  }
  // No sink is open any more, so this text must be missing from the file.
  Trace("after the sink was closed");
  SetTraceVariable("");
  EXPECT_EQ(ReadFile(path), "round 1\nround 2\n");
  std::filesystem::remove(path);
}

TEST(TraceTest, StderrIsASink) {
  SetTraceVariable("stderr");
  OpenTraceSinkFromEnvironment();
  // The capture covers the Trace call alone, so anything written while opening or closing the sink
  // is not compared.
  testing::internal::CaptureStderr();
  Trace("to the console ", 7);
  const std::string captured = testing::internal::GetCapturedStderr();
  CloseTraceSink();
  SetTraceVariable("");
  EXPECT_EQ(captured, "to the console 7\n");
}

TEST(TraceTest, AnUnopenableFileIsNoSinkAndTracingStillWorks) {
  SetTraceVariable(
      (std::filesystem::temp_directory_path() / "no-such-dir" / "x" / "t.log").string());
  OpenTraceSinkFromEnvironment();
  TraceRecorder recorder;
  Trace("still formed");
  CloseTraceSink();
  SetTraceVariable("");
  EXPECT_EQ(recorder.Lines(), std::vector<std::string>{"still formed\n"});
}

// With detail each line starts with the microseconds since the library loaded, which do
// not go back, and the calling thread's id, which differs between threads.
TEST(TraceTest, DetailedLinesStartWithTheTimeAndTheThread) {
  TraceRecorder recorder;
  SetTraceDetail(true);
  Trace("first");
  Trace("n=", 3);
  // Joining at once makes this the third line and ensures it is formed before detail is switched
  // off.
  std::thread([] { Trace("elsewhere"); }).join();
  SetTraceDetail(false);
  Trace("plain again");
  const std::vector<std::string> lines = recorder.Lines();
  ASSERT_EQ(lines.size(), 4u);
  // Group 1 is the microseconds, group 2 the thread id and group 3 the text. The dot does not
  // match a line end, so exactly one "\n" may follow the text.
  const std::regex detailed(R"(^t=([0-9]+)us tid=([0-9]+) \| (.*)\n$)");
  std::smatch parts[3];
  const char* texts[3] = {"first", "n=3", "elsewhere"};
  for (int k = 0; k < 3; ++k) {
    // The match results point into the strings of lines, which therefore must stay unchanged while
    // parts is in use.
    ASSERT_TRUE(std::regex_match(lines[k], parts[k], detailed)) << lines[k];
    EXPECT_EQ(parts[k][3].str(), texts[k]);
  }
  // Equal times are allowed, since two lines can fall within the same microsecond.
  EXPECT_LE(std::stoll(parts[0][1].str()), std::stoll(parts[1][1].str()));
  EXPECT_LE(std::stoll(parts[1][1].str()), std::stoll(parts[2][1].str()));
  EXPECT_EQ(parts[0][2].str(), parts[1][2].str());
  EXPECT_NE(parts[1][2].str(), parts[2][2].str());
  EXPECT_EQ(lines[3], "plain again\n");
}

// The detail setting comes from AXI_TRACE_DETAIL along with the sink; only "1" turns it on.
TEST(TraceTest, TheDetailVariableTurnsDetailOn) {
  const auto path = UniqueTempPath("axi_trace_detail");
  std::filesystem::remove(path);
  SetTraceVariable(path.string());
  for (const char* value : {"1", "0", ""}) {
#ifdef _WIN32
    _putenv_s("AXI_TRACE_DETAIL", value);
#else
    setenv("AXI_TRACE_DETAIL", value, 1);
#endif
    // The detail setting is picked up when the sink is opened, so each value needs its own open
    // and close; the three lines gather in one file.
    OpenTraceSinkFromEnvironment();
    Trace("line ", *value == '1' ? 1 : 0);
    CloseTraceSink();
  }
  SetTraceVariable("");
  SetTraceDetail(false);
  const std::string text = ReadFile(path);
  EXPECT_TRUE(
      std::regex_match(text, std::regex(R"(t=[0-9]+us tid=[0-9]+ \| line 1\nline 0\nline 0\n)")))
      << text;
  std::filesystem::remove(path);
}

// Lines from many threads reach the file whole, one per trace.
TEST(TraceTest, ConcurrentLinesStayWhole) {
  const auto path = UniqueTempPath("axi_trace_threads");
  std::filesystem::remove(path);
  SetTraceVariable(path.string());
  OpenTraceSinkFromEnvironment();
  constexpr int kThreads = 8;
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads are already running.
    threads.emplace_back([t] {
      const std::string text = "thread " + std::to_string(t) + " line ";
      for (int k = 0; k < kLines; ++k) Trace(text.c_str(), k);
    });
  }
  // All writers must be done before the sink closes, or their remaining lines would be missing
  // from the count.
  for (std::thread& thread : threads) thread.join();
  CloseTraceSink();
  SetTraceVariable("");

  std::istringstream lines(ReadFile(path));
  // next[t] is the number expected from thread t's next line. Threads may interleave freely, but
  // each one's own numbers must run 0, 1, 2 and so on without a gap.
  std::vector<int> next(kThreads, 0);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    int thread = -1;
    int number = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &thread, &number), 2) << line;
    // These two checks guard the index into next.
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    EXPECT_EQ(number, next[thread]++) << "each thread's lines in its order";
  }
  // 8 threads with 500 lines each make 4000; a lost or split line changes the total.
  EXPECT_EQ(count, kThreads * kLines);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace axi
