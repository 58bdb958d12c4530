// The 32-bit configuration value (registry on Windows, key file on POSIX) and the
// environment lookup that the key file depends on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace axi::platform {
namespace {

// Checks the environment lookup and ReadRegistryDword, with one group of tests built for the POSIX
// key file and another for the Windows registry. The POSIX fixture writes text to a temporary file
// and points AXI_REGISTRY_FILE at it, while the Windows fixture creates a real key under
// HKEY_LOCAL_MACHINE. A failed read must return nonzero and leave the destination alone. Tests
// therefore preload the destination with kUntouched, which differs from every value stored here,
// so a stray write shows up.
constexpr uint32_t kUntouched = 0xA5A5A5A5u;

// Sets (or with null, removes) an environment variable for one test.
class ScopedEnvironment {
 public:
  // The old value is saved before Set overwrites it. GetEnvironment returns an empty string for an
  // unset variable, so an empty result is recorded as "was not there" and the destructor then
  // removes the variable.
  ScopedEnvironment(const char* name, const char* value) : m_Name(name) {
    const std::string old = GetEnvironment(name);
    m_Had = !old.empty();
    m_Old = old;
    Set(value);
  }
  ~ScopedEnvironment() { Set(m_Had ? m_Old.c_str() : nullptr); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    // A null value deletes the variable here, so this branch needs no case of its own for removal.
    SetEnvironmentVariableA(m_Name.c_str(), value);
#else
    if (value != nullptr) {
      // The final 1 makes setenv replace an existing value; with 0 the old one would stay.
      setenv(m_Name.c_str(), value, 1);
    } else {
      unsetenv(m_Name.c_str());
    }
#endif
  }

  std::string m_Name;
  std::string m_Old;
  bool m_Had = false;
};

TEST(Environment, ReadsSetVariablesAndEmptyWhenUnset) {
  {
    ScopedEnvironment set("AXI_PLATFORM_TEST_VARIABLE", "some value");
    EXPECT_EQ(GetEnvironment("AXI_PLATFORM_TEST_VARIABLE"), "some value");
  }
  // The guard's scope has closed, so this also checks that its destructor removed the variable.
  EXPECT_EQ(GetEnvironment("AXI_PLATFORM_TEST_VARIABLE"), "");
  EXPECT_EQ(GetEnvironment(nullptr), "");
}

TEST(Registry, NullDestinationIsRefused) {
  EXPECT_NE(ReadRegistryDword("SOFTWARE\\AxiPlatformTest", "MaxQueueSize", nullptr), 0);
}

#ifndef _WIN32

// A key file in the temporary directory, named by AXI_REGISTRY_FILE for one test.
class KeyFile : public testing::Test {
 protected:
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a following Read opens it.
  void Write(const std::string& text) { std::ofstream(m_Path, std::ios::trunc) << text; }
  int Read(const std::string& name, uint32_t* value) {
    // No file written by these tests mentions this key path, so a successful read shows that the
    // value is found by its name alone.
    return ReadRegistryDword("SOFTWARE\\Ignored", name, value);
  }
  void TearDown() override { std::remove(m_Path.c_str()); }

  // Unique: test cases run as processes of their own, several at a time.
  std::string m_Path = testing::TempDir() + "axi_platform_registry_test_" +
                       std::to_string(std::random_device{}()) + ".conf";
  ScopedEnvironment m_Env{"AXI_REGISTRY_FILE", m_Path.c_str()};
};

struct ValueCase {
  const char* line;
  bool present;
  uint32_t value;
};

class KeyFileValue : public KeyFile, public testing::WithParamInterface<ValueCase> {};

TEST_P(KeyFileValue, IsReadOrReportedMissing) {
  const ValueCase& c = GetParam();
  // The neighbours catch a reader that picks the wrong line: it would return 7 or 8 instead of the
  // case's value.
  Write(std::string("Other=7\n") + c.line + "\nLast=8\n");
  uint32_t value = kUntouched;
  const int result = Read("MaxQueueSize", &value);
  if (c.present) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value, c.value);
  } else {
    EXPECT_NE(result, 0);
    EXPECT_EQ(value, kUntouched);
  }
}

// The range ends at 4294967295 (0xFFFFFFFF). One more, in decimal or hex, must be refused rather
// than wrap to 0, and trailing text must reject the whole value: "12abc" is not 12.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyFileValue,
    testing::Values(
        ValueCase{"MaxQueueSize=1000", true, 1000},
        ValueCase{"  maxqueuesize = 42 \r", true, 42},  // spaces, case, CRLF
        ValueCase{"MaxQueueSize=0x10", true, 16},
        ValueCase{"MaxQueueSize=0XFFFFFFFF", true, 0xFFFFFFFFu},
        ValueCase{"MaxQueueSize=4294967295", true, 4294967295u},
        ValueCase{"MaxQueueSize=0", true, 0}, ValueCase{"MaxQueueSizeX=5", false, 0},
        ValueCase{"# MaxQueueSize is not set", false, 0}, ValueCase{"MaxQueueSize=", false, 0},
        ValueCase{"MaxQueueSize=4294967296", false, 0},
        ValueCase{"MaxQueueSize=0x100000000", false, 0}, ValueCase{"MaxQueueSize=-1", false, 0},
        ValueCase{"MaxQueueSize=12abc", false, 0}, ValueCase{"MaxQueueSize=1 2", false, 0},
        ValueCase{"MaxQueueSize=0x", false, 0}, ValueCase{"MaxQueueSize=1.5", false, 0}));

TEST_F(KeyFile, LaterLineOverridesEarlier) {
  Write("MaxQueueSize=1\nMaxQueueSize=2\n");
  uint32_t value = kUntouched;
  EXPECT_EQ(Read("MaxQueueSize", &value), 0);
  EXPECT_EQ(value, 2u);
}

TEST_F(KeyFile, MissingFileIsAMissingValue) {
  // Clears whatever an earlier run may have left at this path; the result is ignored because the
  // file is normally absent already.
  std::remove(m_Path.c_str());
  uint32_t value = kUntouched;
  EXPECT_NE(Read("MaxQueueSize", &value), 0);
  EXPECT_EQ(value, kUntouched);
}

#else

// A key of this process's own, so that test runs at the same time in one prefix never share it.
const std::string kTestKeyName =
    "SOFTWARE\\AxiPlatformTest" + std::to_string(GetCurrentProcessId());
// Points into kTestKeyName, so that string must be defined first and must not be modified
// afterwards.
const char* const kTestKey = kTestKeyName.c_str();

// Covers two separate failures: a key that does not exist, and an existing key without the value.
TEST(Registry, MissingKeyOrValueFailsCleanly) {
  uint32_t value = kUntouched;
  EXPECT_NE(ReadRegistryDword("SOFTWARE\\AxiPlatformTest\\NoSuchKey", "MaxQueueSize", &value), 0);
  EXPECT_NE(ReadRegistryDword("SOFTWARE", "AxiPlatformTestNoSuchValue", &value), 0);
  EXPECT_EQ(value, kUntouched);
}

// Writing under HKLM needs administrator rights: Wine has them, a user account may not.
class RegistryKey : public testing::Test {
 protected:
  void SetUp() override {
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &m_Key,
                        nullptr) != ERROR_SUCCESS) {
      GTEST_SKIP() << "no write access to HKEY_LOCAL_MACHINE";
    }
  }
  void TearDown() override {
    // TearDown still runs after a skip in SetUp, and m_Key is then null, so there is nothing to
    // close or delete.
    if (m_Key != nullptr) {
      RegCloseKey(m_Key);
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTestKey);
    }
  }

  HKEY m_Key = nullptr;
};

TEST_F(RegistryKey, ReadsADwordAndRefusesOtherTypes) {
  const DWORD number = 1234;
  ASSERT_EQ(RegSetValueExA(m_Key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof(number)),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(m_Key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("12"), 3),
            ERROR_SUCCESS);
  // Ten bytes with the terminator, so this value also exceeds the four bytes of a DWORD.
  ASSERT_EQ(
      RegSetValueExA(m_Key, "Long", 0, REG_SZ, reinterpret_cast<const BYTE*>("123456789"), 10),
      ERROR_SUCCESS);

  uint32_t value = kUntouched;
  EXPECT_EQ(ReadRegistryDword(kTestKey, "Number", &value), 0);
  EXPECT_EQ(value, 1234u);

  // The successful read left 1234 here; the pattern is restored so that the refused reads can be
  // checked for writes.
  value = kUntouched;
  EXPECT_NE(ReadRegistryDword(kTestKey, "Text", &value), 0);  // fits 4 bytes, wrong type
  EXPECT_NE(ReadRegistryDword(kTestKey, "Long", &value), 0);
  EXPECT_EQ(value, kUntouched);
}

#endif

}  // namespace
}  // namespace axi::platform
