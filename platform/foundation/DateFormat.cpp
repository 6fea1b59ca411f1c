/*
 * Formats and parses dates through ICU and holds the process's current time zone name.
 * DateFormatter::make checks the zone, builds the ICU formatter and hands both to a shared object
 * whose pattern, zone and locale then stay fixed. The zone name sits behind a mutex and returns to
 * the default when the reset hooks run.
 */
#include "platform/foundation/DateFormat.h"

#include <cmath>
#include <mutex>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Singletons.h"

namespace platform {
namespace {

struct ZoneState {
  std::mutex mutex;
  std::string current = TimeZones::kDefault;
};

ZoneState& zoneState() {
  // Made once and never deleted, so the pointer captured by the reset hook stays valid for the
  // life of the process.
  static ZoneState* s = [] {
    auto* created = new ZoneState;
    registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->current = TimeZones::kDefault;
    });
    return created;
  }();
  return *s;
}

icu::UnicodeString unicode(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::unique_ptr<icu::TimeZone> knownZone(const std::string& id) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(id)));
  // ICU answers an unknown name with its "unknown" zone rather than failing.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return zone;
}

}  // namespace

std::string TimeZones::current() {
  auto& s = zoneState();
  std::lock_guard lock(s.mutex);
  return s.current;
}

// The name is stored unchecked; an unknown one shows up as an error from the next
// DateFormatter::make that uses it. Formatters already made keep their zone.
void TimeZones::setCurrent(std::string id) {
  auto& s = zoneState();
  std::lock_guard lock(s.mutex);
  s.current = std::move(id);
}

bool TimeZones::isKnown(const std::string& id) { return knownZone(id) != nullptr; }

struct DateFormatter::Impl {
  std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl, std::string pattern, std::string timeZone, std::string locale)
    : impl_(std::move(impl)),
      pattern_(std::move(pattern)),
      timeZone_(std::move(timeZone)),
      locale_(std::move(locale)) {}

DateFormatter::~DateFormatter() = default;

Result<std::shared_ptr<DateFormatter>> DateFormatter::make(std::string pattern, std::string timeZone,
                                                           std::string locale) {
  auto zone = knownZone(timeZone);
  if (!zone) return Error(kErrorDomain, 1, "unknown time zone \"" + timeZone + "\"");
  UErrorCode status = U_ZERO_ERROR;
  auto impl = std::make_unique<Impl>();
  impl->format = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), icu::Locale(locale.c_str()), status);
  if (U_FAILURE(status)) {
    return Error(kErrorDomain, 2, "bad date pattern \"" + pattern + "\": " + u_errorName(status));
  }
  // The formatter takes ownership of the zone, hence the release.
  impl->format->adoptTimeZone(zone.release());
  // Strict parsing refuses impossible dates such as 30 February instead of rolling them over into
  // March.
  impl->format->setLenient(false);
  // The constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<DateFormatter>(
      new DateFormatter(std::move(impl), std::move(pattern), std::move(timeZone), std::move(locale)));
}

std::string DateFormatter::format(TimePoint t) const {
  // ICU counts milliseconds; whole milliseconds toward the past, as a clock reading would.
  auto ms = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
  icu::UnicodeString out;
  impl_->format->format(static_cast<UDate>(ms), out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

std::string DateFormatter::formatUnixSeconds(double seconds) const {
  icu::UnicodeString out;
  // ICU takes milliseconds as a double, so the value never passes through the nanosecond TimePoint
  // and its narrower range.
  impl_->format->format(seconds * 1000.0, out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

std::optional<TimePoint> DateFormatter::parse(std::string_view text) const {
  auto u = unicode(text);
  icu::ParsePosition pos(0);
  UDate date = impl_->format->parse(u, pos);
  // The position tells how far parsing got: with the pattern "yy-MM-dd", the text "26-01-01x"
  // stops at index 8 of 9 and is refused. The error index stays at -1 when parsing succeeds.
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != u.length() || u.length() == 0) return std::nullopt;
  // A year such as 3000 parses, but lies beyond what the clock can hold.
  if (!checkedFromUnixSeconds(date / 1000.0)) return std::nullopt;
  // The range check above must come first, since it keeps this conversion to nanoseconds from
  // overflowing. Year 3000 is about 3.25e10 seconds, past the limit of 4.6e9.
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(date)))));
}

}  // namespace platform
