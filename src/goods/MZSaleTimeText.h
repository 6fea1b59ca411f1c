#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Clock.h"

// Sale start times as the merchant sees them. Every text is written and read in Asia/Shanghai on
// the Gregorian calendar, whatever the device's zone or calendar: the picker and the goods form
// must agree on the moment, and a day written by one calendar must parse back on the same day.
// Main thread only: the formatters are shared.
namespace MZSaleTimeText {

inline constexpr const char* kTimeZone = "Asia/Shanghai";
inline constexpr const char* kLocale = "zh_Hans_CN@calendar=gregorian";

// "yyyy年MM月dd日".
std::string dayText(platform::TimePoint t);
// "yyyy年MM月dd日 HH时mm分ss秒".
std::string fullText(platform::TimePoint t);
std::optional<platform::TimePoint> parseDay(std::string_view text);
std::optional<platform::TimePoint> parseFull(std::string_view text);
// "yyyy-MM-dd HH:mm:ss", as the goods form shows a stored sale start.
std::string formText(platform::TimePoint t);

}  // namespace MZSaleTimeText
