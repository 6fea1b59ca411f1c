/*
 * Checks formatting and parsing of dates against one fixed instant, seen in Shanghai and in UTC. A
 * formatter comes from a factory whose result must be checked before use. The zone is either named
 * there or left to the device zone.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DateFormat.h"

namespace {

using platform::DateFormatter;
using platform::TimeZones;

// 2026-01-01 00:00:00 UTC is 08:00 in Shanghai.
constexpr std::int64_t kNewYearUtc = 1767225600;

TEST(DateFormat, FormatsInTheDeviceZoneWhichDefaultsToShanghai) {
  EXPECT_EQ(TimeZones::current(), "Asia/Shanghai");
  auto f = DateFormatter::make("yyyy-MM-dd HH:mm:ss");
  ASSERT_TRUE(f.ok()) << f.error();
  EXPECT_EQ((*f)->format(platform::TimePoint(std::chrono::seconds(kNewYearUtc))), "2026-01-01 08:00:00");
  // Midnight in Shanghai is 16:00 UTC the day before, eight hours before the constant; one second
  // less must fall in the old year.
  EXPECT_EQ((*f)->formatUnixSeconds(kNewYearUtc - 8 * 3600 - 1), "2025-12-31 23:59:59");
  // Times a server sent in milliseconds by mistake still format, far in the future.
  EXPECT_FALSE((*f)->formatUnixSeconds(1.7e12).empty());

  TimeZones::setCurrent("UTC");
  auto utc = DateFormatter::make("yy-MM-dd HH:mm");
  ASSERT_TRUE(utc.ok());
  EXPECT_EQ((*utc)->formatUnixSeconds(kNewYearUtc), "26-01-01 00:00");
}

TEST(DateFormat, ParsesWholeTextsOnly) {
  auto f = DateFormatter::make("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
  ASSERT_TRUE(f.ok());
  auto t = (*f)->parse("2026-01-01 08:00:00");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(t->time_since_epoch()).count(), kNewYearUtc);
  // Each text breaks one rule: empty, too short, too long, month 13, no date at all, and a 30
  // February that must be refused rather than rolled into March.
  for (const char* bad :
       {"", "2026-01-01", "2026-01-01 08:00:00 extra", "2026-13-01 08:00:00", "tomorrow", "2026-02-30 08:00:00"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE((*f)->parse(bad).has_value());
  }
}

TEST(DateFormat, RejectsUnknownZonesAndTakesPatternsAsTheyStand) {
  EXPECT_TRUE(TimeZones::isKnown("Asia/Shanghai"));
  EXPECT_TRUE(TimeZones::isKnown("UTC"));
  EXPECT_FALSE(TimeZones::isKnown("Mars/Olympus"));
  // An unknown zone fails when the formatter is made.
  auto zone = DateFormatter::make("yyyy", "Mars/Olympus");
  ASSERT_FALSE(zone.ok());
  EXPECT_EQ(zone.error().domain, DateFormatter::kErrorDomain);
  // Letters that are no field are printed as they stand, as the platform's formatter does.
  auto odd = DateFormatter::make("yyyy j", "UTC");
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ((*odd)->formatUnixSeconds(0), "1970 ");
}

}  // namespace
