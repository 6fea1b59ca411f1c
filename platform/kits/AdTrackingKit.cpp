/*
 * Records calls to the tracking service in memory and keeps the one kit the program shares. Each
 * reporting method appends its name and arguments under the kit's own mutex. The shared pointer
 * lives in a state that is never freed, guarded by a second mutex, and is filled on first use.
 */
#include "platform/kits/AdTrackingKit.h"

#include "platform/foundation/Singletons.h"

namespace platform {

namespace {

struct Shared {
  std::mutex mutex;
  std::shared_ptr<AdTrackingKit> kit;
};

Shared& sharedState() {
  static Shared* state = [] {
    auto* s = new Shared;
    registerResetHook([] { AdTrackingKit::setShared(nullptr); });
    return s;
  }();
  return *state;
}

}  // namespace

void AdTrackingKit::init(const std::string& appKey, const std::string& channel) { record({"init", {appKey, channel}}); }
void AdTrackingKit::onLogin(const std::string& account) { record({"onLogin", {account}}); }
void AdTrackingKit::onRegister(const std::string& account) { record({"onRegister", {account}}); }
void AdTrackingKit::onCustEvent1() { record({"onCustEvent1", {}}); }

std::vector<AdTrackingKit::Call> AdTrackingKit::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void AdTrackingKit::record(Call call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::shared_ptr<AdTrackingKit> AdTrackingKit::shared() {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  if (!state.kit) state.kit = std::make_shared<AdTrackingKit>();
  return state.kit;
}

// Null drops the kit, so the next shared() makes a fresh one without calls; holders of the old
// pointer keep it alive.
void AdTrackingKit::setShared(std::shared_ptr<AdTrackingKit> kit) {
  auto& state = sharedState();
  std::lock_guard lock(state.mutex);
  state.kit = std::move(kit);
}

}  // namespace platform
