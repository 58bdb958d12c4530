// System time in the file-time epoch, and sleeping.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/platform.h"

namespace axi::platform {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
// Ticks from 1601-01-01 to 1970-01-01: 134774 days * 86400 s * 10000000.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;

TEST(SystemTime, CountsHundredNanosecondsSince1601) {
  // The cast drops the fraction of a second, so the expected value can lag by almost 1 s; the 5 s
  // tolerance below absorbs that.
  const auto unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const int64_t now = SystemTime100ns();
  const int64_t expected = kUnixEpochAsFileTime + unixSeconds * kTicksPerSecond;
  EXPECT_NEAR(static_cast<double>(now), static_cast<double>(expected),
              static_cast<double>(5 * kTicksPerSecond));
}

TEST(SystemTime, DoesNotRunBackwardsAcrossASleep) {
  const int64_t before = SystemTime100ns();
  // The sleep is timed on the steady clock because the system clock may be adjusted meanwhile.
  const auto steadyBefore = std::chrono::steady_clock::now();
  SleepMs(20);
  const auto slept = std::chrono::steady_clock::now() - steadyBefore;
  const int64_t after = SystemTime100ns();
  EXPECT_GE(slept, std::chrono::milliseconds(15));  // allows for a coarse timer
  // Strictly greater: the system clock must have ticked during the sleep, so equal readings fail
  // too.
  EXPECT_GT(after, before);
}

}  // namespace
}  // namespace axi::platform
