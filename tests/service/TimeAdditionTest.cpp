/*
 * Checks how a time in seconds since 1970 becomes text: plain digits without a pattern, or a date
 * in the chosen zone with one. The expected texts are literals, which works because the tests run
 * with a fixed clock and device zone.
 */
#include <gtest/gtest.h>

#include "service/TimeAddition.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The test clock starts at 2026-01-01 00:00:00 UTC.
constexpr double kStart = 1767225600;

TEST(TimeAddition, FormatsByPatternAndZone) {
  struct Case {
    double time;
    std::optional<std::string> format;
    std::optional<std::string> zone;
    std::string expected;
  };
  // Midnight UTC at kStart reads 08:00 in the device zone and 09:00 in Tokyo. In the last row the
  // 0 is replaced by now before the pattern is applied, so it gives 2026-01-01 and not 1970-01-01.
  std::vector<Case> cases = {
      {0, std::nullopt, std::nullopt, "1767225600"},                   // now, as digits
      {-5, std::nullopt, std::nullopt, "1767225600"},                  // not after 1970: now
      {1500000000.9, std::nullopt, std::nullopt, "1500000000"},        // fraction dropped
      {1500000000.9, std::nullopt, "Asia/Tokyo", "1500000000"},        // zone has no say without pattern
      {kStart, "yyyy/MM/dd HH:mm", std::nullopt, "2026/01/01 08:00"},  // device zone
      {kStart, "yyyy/MM/dd HH:mm", "Asia/Tokyo", "2026/01/01 09:00"},
      {kStart, "HH:mm", "UTC", "00:00"},
      {0, "yyyy-MM-dd", "UTC", "2026-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(TimeAddition::timeWithTimeInt(c.time, c.format, c.zone), c.expected);
  }
}

TEST(TimeAddition, UnknownZoneFallsBackToTheDeviceZone) {
  // Must exist before the call to catch its log line. The result 08:00, not 00:00, tells the
  // device zone from UTC.
  mztest::LogCapture log;
  EXPECT_EQ(TimeAddition::timeWithTimeInt(kStart, "HH:mm", "Atlantis/Capital"), "08:00");
  EXPECT_TRUE(log.contains("Atlantis/Capital"));
}

}  // namespace
