#include <gtest/gtest.h>

#include "platform/foundation/DateFormat.h"
#include "service/MZDateParser.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Seconds since 1970 of a Shanghai wall-clock text "yyyy-MM-dd HH:mm:ss".
std::int64_t shanghai(const char* text) {
  auto f = platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
  auto t = (*f)->parse(text);
  EXPECT_TRUE(t.has_value()) << text;
  return std::chrono::duration_cast<std::chrono::seconds>(t.value_or(platform::TimePoint{}).time_since_epoch()).count();
}

void setNow(const char* text) {
  mztest::TestEnvironment::clock().set(platform::TimePoint(std::chrono::seconds(shanghai(text))));
}

TEST(MZDateParser, RelativeTextsAgainstAFixedClock) {
  struct Case {
    const char* now;
    const char* time;  // nullptr: time 0
    const char* shortText;
    const char* longText;
  };
  std::vector<Case> cases = {
      {"2026-03-15 10:30:00", nullptr, "", ""},
      {"2026-03-15 10:30:00", "2026-03-15 10:28:00", "今天10:28", "今天10:28"},
      {"2026-03-15 10:30:00", "2026-03-15 00:00:00", "今天00:00", "今天00:00"},
      {"2026-03-15 10:30:00", "2026-03-15 23:00:00", "今天23:00", "今天23:00"},  // later today
      {"2026-03-15 10:30:00", "2026-03-14 23:59:00", "昨天", "昨天 23:59"},
      {"2026-03-15 10:30:00", "2026-03-14 00:01:00", "昨天", "昨天 00:01"},
      {"2026-03-15 10:30:00", "2026-03-13 09:05:00", "26-03-13", "26-03-13 09:05"},
      {"2026-03-15 10:30:00", "2026-03-16 08:00:00", "26-03-16", "26-03-16 08:00"},  // tomorrow
      {"2026-03-15 10:30:00", "2025-12-31 18:00:00", "25-12-31", "25-12-31 18:00"},
      {"2026-03-15 00:10:00", "2026-03-14 23:00:00", "昨天", "昨天 23:00"},  // just after midnight
      {"2026-01-01 00:00:30", "2025-12-31 23:59:59", "昨天", "昨天 23:59"},  // across the year
      {"2026-03-15 10:30:00", "1969-12-31 23:00:00", "69-12-31", "69-12-31 23:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " / " + (c.time ? c.time : "0"));
    setNow(c.now);
    std::int64_t t = c.time ? shanghai(c.time) : 0;
    auto& parser = MZDateParser::sharedInstance();
    EXPECT_EQ(parser.getRelevantDateString(t, true), c.shortText);
    EXPECT_EQ(parser.getRelevantDateString(t, false), c.longText);
  }
}

TEST(MZDateParser, TodayTestAndDateTexts) {
  setNow("2026-03-15 10:30:00");
  auto& parser = MZDateParser::sharedInstance();
  EXPECT_TRUE(parser.isToday(shanghai("2026-03-15 00:00:00")));
  EXPECT_TRUE(parser.isToday(shanghai("2026-03-15 23:59:59")));
  EXPECT_FALSE(parser.isToday(shanghai("2026-03-14 23:59:59")));
  EXPECT_FALSE(parser.isToday(0));

  EXPECT_EQ(parser.getRelevantDateFromString("2026-03-15 09:05:00"), "今天09:05");
  EXPECT_EQ(parser.getRelevantDateFromString("2026-03-14 09:05:00"), "昨天");
  for (const char* bad : {"", "2026-03-15", "15/03/2026 09:05:00", "garbage", "2026-03-15 09:05:00.5"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parser.getRelevantDateFromString(bad), "");
  }

  mztest::LogCapture log;
  parser.datatest();
  EXPECT_TRUE(log.contains("26-03-15:10:30"));
}

TEST(MZDateParser, UsesTheDeviceZoneAndAnInjectedClock) {
  // 2026-03-15 01:00 UTC is 09:00 in Shanghai: today there, and still today in UTC.
  platform::TimeZones::setCurrent("UTC");
  auto clock = std::make_shared<platform::ManualClock>(
      platform::TimePoint(std::chrono::seconds(shanghai("2026-03-15 09:00:00"))));
  MZDateParser utc(clock);
  EXPECT_EQ(utc.getRelevantDateString(shanghai("2026-03-15 08:30:00"), true), "今天00:30");
  // 07:30 Shanghai on the 15th is 23:30 UTC on the 14th: yesterday in UTC.
  EXPECT_EQ(utc.getRelevantDateString(shanghai("2026-03-15 07:30:00"), false), "昨天 23:30");
  EXPECT_EQ(utc.dfm()->timeZone(), "UTC");
  EXPECT_EQ(utc.dfm()->pattern(), "yy-MM-dd HH:mm");
  EXPECT_EQ(utc.dfm_string()->pattern(), "yyyy-MM-dd HH:mm:ss");
  // Another formatter given: its texts, not those of the one before.
  utc.setDfm(*platform::DateFormatter::make("yy-MM-dd HH:mm", "Asia/Shanghai"));
  EXPECT_EQ(utc.getRelevantDateString(shanghai("2026-03-15 08:30:00"), true), "今天08:30");
  EXPECT_EQ(utc.getRelevantDateString(shanghai("2026-03-15 07:30:00"), false), "今天07:30");

  // A zone the database does not know falls back to Shanghai instead of leaving no formatter.
  platform::TimeZones::setCurrent("Nowhere/Zone");
  mztest::LogCapture log;
  MZDateParser fallback(clock);
  EXPECT_EQ(fallback.dfm()->timeZone(), "Asia/Shanghai");
  EXPECT_TRUE(log.contains("unknown time zone"));
}

// The texts are read from the zone's offsets rather than formatted by ICU: they must be the
// formatter's own, across daylight saving changes, half- and quarter-hour zones, old local mean
// times and the ends of the years read so.
TEST(MZDateParser, TextsAreTheFormattersOwnInEveryZone) {
  // Now is outside every time below, so each reads as a whole date and time.
  auto clock = std::make_shared<platform::ManualClock>(platform::TimePoint(std::chrono::seconds(-2300000000LL)));
  // (0 reads as no time at all.)
  std::vector<std::int64_t> times = {-2208988801LL, -2208988800LL, -2208960001LL, -1325491200LL, -1, 1,
                                     951782400LL,   4102415999LL,  4102444799LL,  4102444800LL,  4102531200LL};
  // Every quarter hour over the days around 2026's changes in Europe and North America, the Lord
  // Howe half-hour change and Shanghai's summer time of 1986 to 1991.
  for (const std::int64_t day : {1773014400LL, 1774656000LL, 1791936000LL, 1793577600LL, 1775318400LL, 1791043200LL,
                                 515030400LL, 526435200LL, 673228800LL, 684892800LL}) {
    for (std::int64_t t = day - 86400; t < day + 2 * 86400; t += 900) times.push_back(t);
  }
  // And times spread over the years read so, at odd seconds.
  for (std::int64_t t = -2208988800LL; t < 4102444800LL; t += 2111111111LL / 701) times.push_back(t);
  for (const char* zone : {"Asia/Shanghai", "UTC", "America/New_York", "Europe/London", "Australia/Lord_Howe",
                           "Asia/Kathmandu", "America/St_Johns", "Pacific/Kiritimati", "America/Sao_Paulo"}) {
    SCOPED_TRACE(zone);
    MZDateParser parser(clock);
    auto formatter = *platform::DateFormatter::make("yy-MM-dd HH:mm", zone);
    parser.setDfm(formatter);
    for (const auto t : times) {
      ASSERT_EQ(parser.getRelevantDateString(t, false), formatter->formatUnixSeconds(static_cast<double>(t))) << t;
    }
  }
  // A locale writing other digits, and another pattern, are written by the formatter.
  MZDateParser parser(clock);
  for (auto formatter : {*platform::DateFormatter::make("yy-MM-dd HH:mm", "Asia/Shanghai", "ar_EG"),
                         *platform::DateFormatter::make("yyyy/MM/dd HH:mm", "Asia/Shanghai")}) {
    SCOPED_TRACE(formatter->pattern() + " " + formatter->locale());
    parser.setDfm(formatter);
    EXPECT_EQ(parser.getRelevantDateString(1773541845LL, false), formatter->formatUnixSeconds(1773541845.0));
  }
}

TEST(MZDateParser, HugeTimesFormatInsteadOfOverflowing) {
  setNow("2026-03-15 10:30:00");
  // Milliseconds passed as seconds: a date tens of thousands of years ahead, not a crash.
  EXPECT_FALSE(MZDateParser::sharedInstance().getRelevantDateString(1773541800000LL, true).empty());
  EXPECT_FALSE(MZDateParser::sharedInstance().isToday(1773541800000LL));
}

TEST(MZDateParser, DatesBeyondTheClocksRangeReadAsNoDate) {
  setNow("2026-03-15 10:30:00");
  auto& parser = MZDateParser::sharedInstance();
  for (const char* far : {"3000-01-01 00:00:00", "2263-01-01 00:00:00", "9999-12-31 23:59:59", "1500-01-01 00:00:00"}) {
    SCOPED_TRACE(far);
    EXPECT_EQ(parser.getRelevantDateFromString(far), "");
  }
  EXPECT_EQ(parser.getRelevantDateFromString("2100-01-01 08:00:00"), "00-01-01");
}

}  // namespace
