#include "service/MZDateParser.h"

#include <mutex>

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

struct Parts {
  std::string date;
  std::string time;
};

// A "yy-MM-dd HH:mm" text split at its one space.
Parts split(const std::string& text) {
  auto space = text.find(' ');
  if (space == std::string::npos) return {text, {}};
  return {text.substr(0, space), text.substr(space + 1)};
}

struct Instance {
  std::mutex mutex;
  std::unique_ptr<MZDateParser> parser;
};

Instance& instance() {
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

MZDateParser::MZDateParser(std::shared_ptr<platform::Clock> clock)
    : clock_(std::move(clock)), dfm_(formatter("yy-MM-dd HH:mm")), dfm_string_(formatter("yyyy-MM-dd HH:mm:ss")) {}

platform::TimePoint MZDateParser::now() const { return clock_ ? clock_->now() : platform::RunLoop::main().now(); }

std::string MZDateParser::text(std::int64_t seconds) const {
  std::lock_guard lock(textsMutex_);
  if (textsOf_ != dfm_) {
    texts_.clear();
    textsOf_ = dfm_;
  }
  if (auto known = texts_.find(seconds); known != texts_.end()) return known->second;
  if (texts_.size() >= 1024) texts_.clear();
  return texts_.emplace(seconds, dfm_->formatUnixSeconds(static_cast<double>(seconds))).first->second;
}

std::string MZDateParser::getRelevantDateString(std::int64_t time, bool shortForm) const {
  if (time == 0) return {};
  auto then = split(text(time));
  // The texts show minutes at most: now's whole second gives the same date.
  const auto current = std::chrono::floor<std::chrono::seconds>(now().time_since_epoch()).count();
  if (split(text(current)).date == then.date) return "今天" + then.time;
  // Yesterday is the date of the moment 24 hours ago, not a calendar step back.
  if (split(text(current - 24 * 3600)).date == then.date) {
    return shortForm ? "昨天" : "昨天 " + then.time;
  }
  return shortForm ? then.date : then.date + " " + then.time;
}

std::string MZDateParser::getRelevantDateFromString(std::string_view text) const {
  if (text.empty()) return {};
  auto parsed = dfm_string_->parse(text);
  if (!parsed) return {};
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(parsed->time_since_epoch()).count();
  return getRelevantDateString(seconds, true);
}

bool MZDateParser::isToday(std::int64_t time) const {
  return split(dfm_->format(now())).date == split(dfm_->formatUnixSeconds(static_cast<double>(time))).date;
}

void MZDateParser::datatest() const {
  auto parts = split(dfm_->format(now()));
  platform::logInfo(parts.date + ":" + parts.time);
}
