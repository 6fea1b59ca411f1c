#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"

namespace platform {

// The device's time zone and locale as dates see them. The program runs in China: Asia/Shanghai
// (UTC+8, no daylight saving) and zh_CN unless set otherwise; tests may set another zone.
class TimeZones {
 public:
  static constexpr const char* kDefault = "Asia/Shanghai";
  static constexpr const char* kDefaultLocale = "zh_CN";
  static std::string current();
  static void setCurrent(std::string id);
  // Whether the zone database knows the name ("Asia/Shanghai", "UTC", "GMT+08:00").
  static bool isKnown(const std::string& id);
};

// One configured formatter: a pattern ("yy-MM-dd HH:mm"), a locale and a time zone. Making one is
// costly, so callers that format many rows keep theirs. Not safe for use from two threads at once.
class DateFormatter {
 public:
  static constexpr const char* kErrorDomain = "platform.date";

  // Fails on a zone the database does not know. Patterns are taken as they stand: letters that name
  // no field print nothing, as the platform's formatter does.
  static Result<std::shared_ptr<DateFormatter>> make(std::string pattern, std::string timeZone = TimeZones::current(),
                                                     std::string locale = TimeZones::kDefaultLocale);
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  std::string format(TimePoint t) const;
  // Whole seconds since 1970, over the full range a server may send (a time point would overflow
  // for times given in milliseconds by mistake).
  std::string formatUnixSeconds(double seconds) const;
  // The whole text must match the pattern; anything else, trailing text included, is nothing.
  std::optional<TimePoint> parse(std::string_view text) const;

  const std::string& pattern() const { return pattern_; }
  const std::string& timeZone() const { return timeZone_; }
  const std::string& locale() const { return locale_; }

 private:
  struct Impl;
  DateFormatter(std::unique_ptr<Impl> impl, std::string pattern, std::string timeZone, std::string locale);
  std::unique_ptr<Impl> impl_;
  std::string pattern_;
  std::string timeZone_;
  std::string locale_;
};

}  // namespace platform
