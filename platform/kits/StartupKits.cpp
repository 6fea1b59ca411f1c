/*
 * Logs start-up calls in order instead of performing them. Each setup method turns its arguments
 * into strings and goes through record(), which appends under the kit's mutex; calls() returns a
 * copy. The shared kit is created on first use, under a separate mutex.
 */
#include "platform/kits/StartupKits.h"

#include "platform/foundation/Singletons.h"

namespace platform {

namespace {

struct Shared {
  std::mutex mutex;
  std::shared_ptr<StartupKits> kits;
};

Shared& sharedState() {
  static Shared* state = [] {
    auto* s = new Shared;
    // Reset only drops the shared kit; the next shared() call makes one with an empty log.
    registerResetHook([] { StartupKits::setShared(nullptr); });
    return s;
  }();
  return *state;
}

}  // namespace

void StartupKits::startPerformanceMonitoring(const std::string& appId) {
  record({"startPerformanceMonitoring", {appId}});
}
void StartupKits::startCrashReporting(const std::string& kit) { record({"startCrashReporting", {kit}}); }
void StartupKits::setSharedURLCache(std::int64_t memoryBytes, std::int64_t diskBytes) {
  record({"setSharedURLCache", {std::to_string(memoryBytes), std::to_string(diskBytes)}});
}

std::vector<StartupKits::Call> StartupKits::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void StartupKits::record(Call call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::shared_ptr<StartupKits> StartupKits::shared() {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  if (!state.kits) state.kits = std::make_shared<StartupKits>();
  return state.kits;
}

void StartupKits::setShared(std::shared_ptr<StartupKits> kits) {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  state.kits = std::move(kits);
}

}  // namespace platform
