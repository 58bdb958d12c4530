// A continuous acquisition on a board that runs "as fast as the buffers allow": the
// driver waits for the library to hand its buffers back, so seconds of model time arrive
// as one run, sample after sample, with nothing lost and no restart by a read.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "fixture.h"

namespace axi::testing_support {
namespace {

// Two ramps in raw codes: channel 0 counts 0, 1, 2...; channel 1 counts 1000, 1007...
constexpr const char* kFastRamps = R"({
  "speed": 0,
  "boards": [ { "name": "SIM0", "subsystems": [ { "type": 0, "element": 0, "channels": 2,
    "signals": { "0": { "shape": "ramp", "start": 0, "step": 1 },
                 "1": { "shape": "ramp", "start": 1000, "step": 7 } } } ] } ]
})";

// The library's data-queue limit ("MaxQueueSize") for the tasks made while this lives:
// on POSIX a settings file named by AXI_REGISTRY_FILE, on Windows the value under the
// library's key in HKEY_LOCAL_MACHINE, put back as it was afterwards. Every task of the
// process sees it, so on Windows the test runs in a Wine prefix of its own.
class QueueLimitSetting {
 public:
  explicit QueueLimitSetting(uint32_t limit) {
#ifdef _WIN32
    constexpr const char* kKey = "SOFTWARE\\Korvane, Inc\\Sorvik3\\3.0.0.0";
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &m_Key, nullptr) != ERROR_SUCCESS) {
      m_Key = nullptr;
      return;
    }
    DWORD size = sizeof m_Old;
    m_HadOld = RegQueryValueExA(m_Key, "MaxQueueSize", nullptr, nullptr,
                                reinterpret_cast<BYTE*>(&m_Old), &size) == ERROR_SUCCESS;
    const DWORD value = limit;
    m_Set = RegSetValueExA(m_Key, "MaxQueueSize", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
#else
    m_Path = ::testing::TempDir() + "axi_speed_zero_" + std::to_string(::getpid()) + ".conf";
    std::FILE* file = std::fopen(m_Path.c_str(), "w");
    if (file == nullptr) return;
    m_Set = std::fprintf(file, "MaxQueueSize=%u\n", limit) > 0;
    m_Set = std::fclose(file) == 0 && m_Set;
    if (m_Set) ::setenv("AXI_REGISTRY_FILE", m_Path.c_str(), 1);
#endif
  }
  ~QueueLimitSetting() {
#ifdef _WIN32
    if (m_Key == nullptr) return;
    if (m_HadOld) {
      RegSetValueExA(m_Key, "MaxQueueSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_Old),
                     sizeof m_Old);
    } else {
      RegDeleteValueA(m_Key, "MaxQueueSize");
    }
    RegCloseKey(m_Key);
#else
    ::unsetenv("AXI_REGISTRY_FILE");
    std::remove(m_Path.c_str());
#endif
  }
  QueueLimitSetting(const QueueLimitSetting&) = delete;
  QueueLimitSetting& operator=(const QueueLimitSetting&) = delete;

  bool Set() const {
    return m_Set;
  }

 private:
  bool m_Set = false;
#ifdef _WIN32
  HKEY m_Key = nullptr;
  DWORD m_Old = 0;
  bool m_HadOld = false;
#else
  std::string m_Path;
#endif
};

class AinSpeedZeroTest : public SimulatedBoardTest {
 protected:
  void SetUp() override {
    SimulatedBoardTest::SetUp();
    ASSERT_EQ(0, vxSimLoadConfig(kFastRamps)) << vxSimLastError();
  }
};

TEST_F(AinSpeedZeroTest, SecondsOfModelTimeArriveAsOneUnbrokenRun) {
  // The host may fall far behind without the library aborting: whatever the scheduling,
  // only the driver's buffers limit the pace. The limit is read when the task is made.
  int task = 0;
  {
    QueueLimitSetting limit(100000);
    ASSERT_TRUE(limit.Set()) << "the queue limit could not be set (on Windows it is in "
                                "HKEY_LOCAL_MACHINE, which needs an administrator)";
    task = Create(AXI_SS_ANALOG_INPUT, 0);
  }

  int count = 0;
  ASSERT_EQ(AXI_OK, AxiSelectChannels(&count, &task, "0:1", 1, -10.0, 10.0));
  ASSERT_EQ(AXI_OK, AxiSelectRawFormat(&task, 1));
  double rate = 0.0;
  // 50 scans per buffer at 1 kHz and 4 buffers: 0.2 s of model time in the driver at once,
  // so 6 s of it go round the buffers 30 times.
  ASSERT_EQ(AXI_OK, AxiSetTiming(&rate, &task, 1, 50, 1000.0, 0, 4, 0));
  vxSimClearLog();

  constexpr unsigned kPerRead = 300;
  constexpr unsigned kReads = 20;
  std::vector<double> data(2 * kPerRead);
  uint32_t next0 = 0;
  uint32_t next1 = 1000;
  for (unsigned read = 0; read < kReads; ++read) {
    unsigned size = static_cast<unsigned>(data.size());
    unsigned samples = kPerRead;
    unsigned channels = 2;
    ASSERT_EQ(AXI_OK, AxiReadDblData2D(&size, data.data(), &task, &samples, &channels, 10.0, 0));
    ASSERT_EQ(kPerRead, samples);
    for (unsigned s = 0; s < kPerRead; ++s) {
      ASSERT_EQ(static_cast<double>(next0 & 0xFFFF), data[s]) << "read " << read << " sample " << s;
      ASSERT_EQ(static_cast<double>(next1 & 0xFFFF), data[kPerRead + s])
          << "read " << read << " sample " << s;
      next0 += 1;
      next1 += 7;
    }
  }
  EXPECT_EQ(1, CountCalls("vxDaStart"));
  EXPECT_EQ(0, CountCalls("vxDaStop") + CountCalls("vxDaAbort"));
  EXPECT_EQ(AXI_OK, AxiSubsystemStop(&task, 0));
}

}  // namespace
}  // namespace axi::testing_support
