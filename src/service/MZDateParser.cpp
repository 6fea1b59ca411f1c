/*
 * Turns Unix seconds into short texts relative to now: today's time, yesterday, or a date. Each
 * text starts from a date part and a time part, and days are compared by their date text. The
 * parts come from plain arithmetic when that is proven to match the formatter, and from the
 * formatter otherwise. A shared parser is made on first use and dropped by the platform's reset
 * hook.
 */
#include "service/MZDateParser.h"

#include <array>
#include <mutex>
#include <optional>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

namespace {

std::shared_ptr<platform::DateFormatter> formatter(const char* pattern) {
  auto made = platform::DateFormatter::make(pattern);
  if (made) return *made;
  // Only the zone can be wrong here; dates in the default zone beat no dates at all.
  platform::logError("date parser: " + made.error().message + ", using " + platform::TimeZones::kDefault);
  return *platform::DateFormatter::make(pattern, platform::TimeZones::kDefault);
}

// The arithmetic in WallClock writes just this layout; with another one here its probes would fail
// and the formatter would do all the work.
constexpr const char* kShortPattern = "yy-MM-dd HH:mm";

// Writes `value` (0 to 99) as two digits.
void twoDigits(char* at, std::int64_t value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// Rounds down where C++ division rounds toward zero: floorDiv(-1, 60000) is -1, not 0. Moments
// before 1970 need this to land in the right minute and day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The Gregorian year, month and day of a day counted from 1970-01-01.
std::array<std::int64_t, 3> civil(std::int64_t days) {
  // Counts from 1 March of year 0, so a leap day ends its year, in eras of 400 years or 146097
  // days. Day 0 becomes 719468: era 4, day 135080 of it, year 369, day 306, shifted month 10,
  // which is 1 January. January and February belong to the year begun the March before, hence the
  // added one: 369 + 1600 + 1 = 1970.
  days += 719468;
  const std::int64_t era = floorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;  // months from March
  const std::int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const std::int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

struct Instance {
  std::mutex mutex;
  std::unique_ptr<MZDateParser> parser;
};

Instance& instance() {
  // The holder is never freed, so the hook's pointer stays valid. A reset destroys just the
  // parser, so no reference from sharedInstance may be kept across one.
  static Instance* s = [] {
    auto* created = new Instance;
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->parser.reset();
    });
    return created;
  }();
  return *s;
}

}  // namespace

MZDateParser& MZDateParser::sharedInstance() {
  auto& s = instance();
  std::lock_guard lock(s.mutex);
  if (!s.parser) s.parser = std::make_unique<MZDateParser>();
  return *s.parser;
}

class MZDateParser::WallClock {
 public:
  // Null unless the formatter writes the short pattern, and writes it as this does.
  static std::shared_ptr<const WallClock> of(const platform::DateFormatter& formatter) {
    if (formatter.pattern() != kShortPattern) return nullptr;
    std::shared_ptr<WallClock> clock(new WallClock);
    clock->zone_.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(formatter.timeZone())));
    // ICU answers an id it does not know with its unknown zone, which behaves like GMT, so a null
    // check alone would let wrong hours through.
    if (!clock->zone_ || *clock->zone_ == icu::TimeZone::getUnknown()) return nullptr;
    // The locale may write other digits: a few times, the one before 1970 included, must read alike.
    for (const std::int64_t probe : {0LL, -1234567890LL, 1773541845LL, 4102444740LL}) {
      const auto own = clock->parts(probe);
      if (!own || own->date + " " + own->time != formatter.formatUnixSeconds(static_cast<double>(probe))) return nullptr;
    }
    return clock;
  }

  // Nothing outside 1900 to 2099, where the formatter's calendar is the Gregorian one this counts.
  std::optional<Parts> parts(std::int64_t seconds) const {
    constexpr std::int64_t kFrom = -2208988800LL, kUntil = 4102444800LL;
    if (seconds < kFrom || seconds >= kUntil) return std::nullopt;
    std::int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    {
      std::lock_guard lock(mutex_);
      // The false marks the moment as UTC; both offsets come back in milliseconds and add up to
      // the wall clock's shift.
      zone_->getOffset(static_cast<UDate>(seconds) * 1000.0, false, raw, dst, status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    // With no offset, second -1 gives minute -1, day -1 and minute 1439 of that day: 23:59 on 31
    // December 1969.
    const std::int64_t minutes = floorDiv(seconds * 1000 + raw + dst, 60000);
    const std::int64_t days = floorDiv(minutes, 24 * 60);
    const std::int64_t minuteOfDay = minutes - days * 24 * 60;
    const auto [year, month, day] = civil(days);
    // The strings start as all separators; digits overwrite the rest, leaving 8 characters as in
    // 24-05-03 and 5 as in 08:05.
    Parts out{std::string(8, '-'), std::string(5, ':')};
    twoDigits(out.date.data(), ((year % 100) + 100) % 100);
    twoDigits(out.date.data() + 3, month);
    twoDigits(out.date.data() + 6, day);
    twoDigits(out.time.data(), minuteOfDay / 60);
    twoDigits(out.time.data() + 3, minuteOfDay % 60);
    return out;
  }

 private:
  WallClock() = default;
  std::unique_ptr<icu::TimeZone> zone_;
  mutable std::mutex mutex_;
};

MZDateParser::MZDateParser(std::shared_ptr<platform::Clock> clock)
    : clock_(std::move(clock)), dfm_string_(formatter("yyyy-MM-dd HH:mm:ss")) {
  setDfm(formatter(kShortPattern));
}

void MZDateParser::setDfm(std::shared_ptr<platform::DateFormatter> dfm) {
  dfm_ = std::move(dfm);
  // The shortcut is tied to one formatter's pattern and zone, so it is rebuilt with each; a stale
  // one would go on writing the old zone's times.
  wall_ = dfm_ ? WallClock::of(*dfm_) : nullptr;
}

platform::TimePoint MZDateParser::now() const { return clock_ ? clock_->now() : platform::RunLoop::main().now(); }

MZDateParser::Parts MZDateParser::parts(std::int64_t seconds) const {
  if (wall_) {
    if (auto read = wall_->parts(seconds)) return *read;
  }
  // A text split at its one space.
  const auto text = dfm_->formatUnixSeconds(static_cast<double>(seconds));
  const auto space = text.find(' ');
  // With no space the whole text serves as the date, and the time stays empty.
  if (space == std::string::npos) return {text, {}};
  return {text.substr(0, space), text.substr(space + 1)};
}

std::string MZDateParser::getRelevantDateString(std::int64_t time, bool shortForm) const {
  // Zero stands for no date, so the first second of 1970 gives an empty text too.
  if (time == 0) return {};
  auto then = parts(time);
  // The texts show minutes at most: now's whole second gives the same date.
  const auto current = std::chrono::floor<std::chrono::seconds>(now().time_since_epoch()).count();
  // Today shows the time in both forms, with no space before it.
  if (parts(current).date == then.date) return "今天" + then.time;
  // Yesterday is the date of the moment 24 hours ago, not a calendar step back.
  if (parts(current - 24 * 3600).date == then.date) {
    return shortForm ? "昨天" : "昨天 " + then.time;
  }
  // Any other day, a future one included, shows its date: 24-05-03, or 24-05-03 08:05 in the long
  // form.
  return shortForm ? then.date : then.date + " " + then.time;
}

std::string MZDateParser::getRelevantDateFromString(std::string_view text) const {
  if (text.empty()) return {};
  // The input needs the full pattern with a four-digit year and seconds; text that does not parse
  // gives an empty string.
  auto parsed = dfm_string_->parse(text);
  if (!parsed) return {};
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(parsed->time_since_epoch()).count();
  return getRelevantDateString(seconds, true);
}

bool MZDateParser::isToday(std::int64_t time) const {
  const auto current = std::chrono::floor<std::chrono::seconds>(now().time_since_epoch()).count();
  // Zero has no special meaning here and is compared like any other moment.
  return parts(current).date == parts(time).date;
}

void MZDateParser::datatest() const {
  const auto current = parts(std::chrono::floor<std::chrono::seconds>(now().time_since_epoch()).count());
  platform::logInfo(current.date + ":" + current.time);
}
