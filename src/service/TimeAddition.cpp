/*
 * Turns a Unix time into text, either as whole seconds or through a formatter built on each call
 * from the pattern and zone.
 */
#include "service/TimeAddition.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

std::string TimeAddition::timeWithTimeInt(double time, const std::optional<std::string>& timeFormat,
                                          const std::optional<std::string>& timeZome) {
  // NaN fails this comparison too, so it also becomes the current time.
  double seconds = time > 0 ? time : platform::toUnixSeconds(platform::RunLoop::main().now());
  if (!timeFormat) {
    // Clamped so that an absurd time gives an absurd number rather than an overflow.
    constexpr double kLimit = 9.2e18;
    // The limit lies just below the largest long long, about 9.22e18, so the cast stays in range.
    return std::to_string(static_cast<long long>(std::trunc(std::min(seconds, kLimit))));
  }
  std::string zone = platform::TimeZones::current();
  if (timeZome) {
    if (platform::TimeZones::isKnown(*timeZome)) {
      zone = *timeZome;
    } else {
      platform::logWarning("unknown time zone \"" + *timeZome + "\", using " + zone);
    }
  }
  auto formatter = platform::DateFormatter::make(*timeFormat, zone);
  if (!formatter) {
    // A pattern the formatter rejects gives an empty string.
    platform::logError("time format: " + formatter.error().message);
    return {};
  }
  return (*formatter)->formatUnixSeconds(seconds);
}
