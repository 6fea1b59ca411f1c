#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"

// The short date texts of list rows: today with the time, yesterday, or the date. The two
// formatters are made once, since every row of the chat and notice lists asks for one.
class MZDateParser {
 public:
  static MZDateParser& sharedInstance();

  // Dates in the device's zone at creation; "now" from `clock`, or the main loop's clock when none.
  explicit MZDateParser(std::shared_ptr<platform::Clock> clock = nullptr);

  // "" for 0; "今天HH:mm"; "昨天" (short) or "昨天 HH:mm"; else "yy-MM-dd" (short) or "yy-MM-dd HH:mm".
  std::string getRelevantDateString(std::int64_t time, bool shortForm) const;
  // A "yyyy-MM-dd HH:mm:ss" text in the short form; empty or unreadable text gives "".
  std::string getRelevantDateFromString(std::string_view text) const;
  bool isToday(std::int64_t time) const;
  // Logs the date part and the time part of now.
  void datatest() const;

  std::shared_ptr<platform::DateFormatter> dfm() const { return dfm_; }
  // Reads the new formatter's zone at once, so the texts that follow cost no set-up.
  void setDfm(std::shared_ptr<platform::DateFormatter> dfm);
  std::shared_ptr<platform::DateFormatter> dfm_string() const { return dfm_string_; }
  void setDfm_string(std::shared_ptr<platform::DateFormatter> dfm) { dfm_string_ = std::move(dfm); }

 private:
  platform::TimePoint now() const;
  // The date and the time of whole seconds as the formatter writes them ("yy-MM-dd", "HH:mm").
  struct Parts {
    std::string date;
    std::string time;
  };
  Parts parts(std::int64_t seconds) const;

  std::shared_ptr<platform::Clock> clock_;
  std::shared_ptr<platform::DateFormatter> dfm_;
  std::shared_ptr<platform::DateFormatter> dfm_string_;
  // The wall clock of the formatter's zone, read from the zone's offsets instead of through the
  // formatter: formatting through ICU was most of the cost of a chat page's time rows. Null when
  // the formatter's pattern is not the one it writes.
  class WallClock;
  std::shared_ptr<const WallClock> wall_;
};
