/*
 * Records analytics calls in memory and hands out one recorder per service name. Each recorder
 * appends to its own vectors under its own mutex, and the getters copy them under that lock, so a
 * returned list does not change as reporting goes on. The map from name to recorder has a separate
 * mutex and is emptied by a reset hook.
 */
#include "platform/kits/AnalyticsKit.h"

#include "platform/foundation/Singletons.h"

namespace platform {

namespace {

struct Shared {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<AnalyticsKit>, std::less<>> kits;
};

Shared& sharedState() {
  static Shared* state = [] {
    auto* s = new Shared;
    // The state is not deleted, so the pointer captured here stays valid whenever the hook runs.
    // Clearing drops only the map's references; a holder of a kit keeps it alive.
    registerResetHook([s] {
      std::lock_guard lock(s->mutex);
      s->kits.clear();
    });
    return s;
  }();
  return *state;
}

}  // namespace

void AnalyticsKit::setExceptionReportsEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  exceptionReports_ = enabled;
}

void AnalyticsKit::sessionStarted(const std::string& appKey, const std::string& channel) {
  std::lock_guard lock(mutex_);
  sessions_.emplace_back(appKey, channel);
}

void AnalyticsKit::trackEvent(const std::string& name, const std::string& label,
                              const std::map<std::string, std::string>& parameters) {
  std::lock_guard lock(mutex_);
  // Trimmed in steps, so a trim costs a move per recorded event at most.
  if (events_.size() >= 2 * kKeptEvents) events_.erase(events_.begin(), events_.end() - static_cast<std::ptrdiff_t>(kKeptEvents));
  // With kKeptEvents at 1000, a call that finds 2000 events first drops the oldest 1000, then this
  // append makes 1001.
  events_.push_back({name, label, parameters});
}

void AnalyticsKit::trackPageViewBegin(const std::string& page) {
  std::lock_guard lock(mutex_);
  pageViews_.push_back("begin:" + page);
}

void AnalyticsKit::trackPageViewEnd(const std::string& page) {
  std::lock_guard lock(mutex_);
  pageViews_.push_back("end:" + page);
}

std::vector<std::string> AnalyticsKit::pageViews() const {
  std::lock_guard lock(mutex_);
  return pageViews_;
}

std::vector<AnalyticsKit::Event> AnalyticsKit::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

bool AnalyticsKit::exceptionReportsEnabled() const {
  std::lock_guard lock(mutex_);
  return exceptionReports_;
}

std::vector<std::pair<std::string, std::string>> AnalyticsKit::sessions() const {
  std::lock_guard lock(mutex_);
  return sessions_;
}

std::shared_ptr<AnalyticsKit> AnalyticsKit::shared(const std::string& service) {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  auto& kit = state.kits[service];
  // The lookup inserts a null entry for an unknown name; this fills it, and also one set to null
  // through setShared.
  if (!kit) kit = std::make_shared<AnalyticsKit>();
  return kit;
}

void AnalyticsKit::setShared(const std::string& service, std::shared_ptr<AnalyticsKit> kit) {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  state.kits[service] = std::move(kit);
}

}  // namespace platform
