#pragma once

#include <optional>
#include <string>

// Formatting a Unix time by any pattern and zone.
struct TimeAddition {
  // `time` when it is greater than 0, else now, in `timeFormat` (device locale) and the named zone
  // (device zone when none is given or the name is unknown). Without a pattern: the Unix time as a
  // decimal integer, fraction dropped.
  static std::string timeWithTimeInt(double time, const std::optional<std::string>& timeFormat,
                                     const std::optional<std::string>& timeZome);
};
