/*
 * Holds a list of named callbacks behind a mutex and runs them when the shop changes. Both
 * resetAll forms go through runAll, which copies the list under the lock and calls the copies
 * after releasing it. The registry is made on first use and never deleted; the reset hook empties
 * it but leaves the object in place.
 */
#include "account/MZShopStateResets.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/foundation/Singletons.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<std::string, MZShopStateResets::ShopReset>> resets;
};

Registry& registry() {
  static Registry* r = [] {
    auto* created = new Registry;
    platform::registerResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->resets.clear();
    });
    return created;
  }();
  return *r;
}

// As a copy is run, a reset registered during the run waits for the next one, and one unregistered
// during the run is still called.
void runAll(const MZTeamModel* chosen) {
  std::vector<MZShopStateResets::ShopReset> resets;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& entry : r.resets) resets.push_back(entry.second);
  }
  // Outside the lock: a reset may register or reset again.
  for (const auto& reset : resets) {
    if (reset) reset(chosen);
  }
}

}  // namespace

void MZShopStateResets::registerReset(const std::string& owner, Reset reset) {
  ShopReset wrapped;
  // An empty Reset must stay empty: wrapped in the lambda it would look callable to runAll and
  // throw when called.
  if (reset) wrapped = [reset = std::move(reset)](const MZTeamModel*) { reset(); };
  registerReset(owner, std::move(wrapped));
}

void MZShopStateResets::registerReset(const std::string& owner, ShopReset reset) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = std::find_if(r.resets.begin(), r.resets.end(), [&](const auto& entry) { return entry.first == owner; });
  if (it != r.resets.end()) {
    // Replacing keeps the owner's place: after A, B and A again the order is still A, B.
    // Unregistering A first would move it behind B.
    it->second = std::move(reset);
  } else {
    r.resets.emplace_back(owner, std::move(reset));
  }
}

void MZShopStateResets::unregisterReset(const std::string& owner) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.resets, [&](const auto& entry) { return entry.first == owner; });
}

void MZShopStateResets::resetAll() { runAll(nullptr); }

// The pointer refers to the caller's object, so a reset must copy what it wants to keep.
void MZShopStateResets::resetAll(const MZTeamModel& chosen) { runAll(&chosen); }

std::vector<std::string> MZShopStateResets::owners() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> out;
  for (const auto& entry : r.resets) out.push_back(entry.first);
  return out;
}

MZShopStateResets::DeclaredOwner::DeclaredOwner(const char* owner)
    : declaration_(std::string("shop-switch reset ") + owner, [name = std::string(owner)] {
        // The name is looked up afresh at each call, so the answer follows later registrations and
        // removals.
        const auto all = owners();
        return std::find(all.begin(), all.end(), name) != all.end();
      }) {}
