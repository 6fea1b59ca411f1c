/*
 * Turns sale times into text and back through three formatters that share one maker, and so one
 * zone and locale. Day and full texts work in both directions, while the form text is only
 * written.
 */
#include "goods/MZSaleTimeText.h"

#include <cstdlib>
#include <memory>

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"

namespace {

// The zone and locale are fixed and known, so a formatter that cannot be made is a broken build.
std::shared_ptr<platform::DateFormatter> formatter(const char* pattern) {
  auto made = platform::DateFormatter::make(pattern, MZSaleTimeText::kTimeZone, MZSaleTimeText::kLocale);
  if (!made) {
    platform::logError("sale time formatter: " + made.error().describe());
    std::abort();
  }
  return *made;
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const platform::DateFormatter& day() {
  static const auto f = formatter("yyyy年MM月dd日");
  return *f;
}
const platform::DateFormatter& full() {
  // The single space between day and time is where MZSellingTimeController splits this text and
  // joins it again.
  static const auto f = formatter("yyyy年MM月dd日 HH时mm分ss秒");
  return *f;
}
const platform::DateFormatter& form() {
  static const auto f = formatter("yyyy-MM-dd HH:mm:ss");
  return *f;
}

}  // namespace

std::string MZSaleTimeText::dayText(platform::TimePoint t) { return day().format(t); }
std::string MZSaleTimeText::fullText(platform::TimePoint t) { return full().format(t); }
std::optional<platform::TimePoint> MZSaleTimeText::parseDay(std::string_view text) { return day().parse(text); }
std::optional<platform::TimePoint> MZSaleTimeText::parseFull(std::string_view text) { return full().parse(text); }
std::string MZSaleTimeText::formText(platform::TimePoint t) { return form().format(t); }
