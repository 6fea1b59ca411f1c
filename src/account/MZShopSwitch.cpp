#include "account/MZShopSwitch.h"

#include <algorithm>
#include <utility>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/MZPushRegistration.h"
#include "account/MZShopRights.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/foundation/Singletons.h"
#include "service/MZKeptNotices.h"

namespace {

std::vector<std::pair<std::string, MZShopSwitch::Follower>>& registry() {
  static auto* followers = [] {
    auto* created = new std::vector<std::pair<std::string, MZShopSwitch::Follower>>;
    platform::registerResetHook([created] { created->clear(); });
    return created;
  }();
  return *followers;
}

}  // namespace

void MZShopSwitch::shopChosen(const MZShopChoice& chosen) {
  platform::assertMainLoop("shop switch");
  auto session = MZKeyChainController::sharedInstance();
  session->shopSwitched(chosen);
  auto& rights = MZShopRights::shared();
  rights.shopChosen(chosen.entry ? std::optional<std::int64_t>(chosen.entry->level) : std::nullopt);
  // A push of the old shop waiting to be routed would open its screen in the new one.
  APNSManager::sharedInstance().clear();
  MZPushRegistration::sharedInstance().shopChanged();
  MZKeptNotices::sharedInstance().forget();
  tellFollowers(chosen);
  rights.updatePermission();
}

void MZShopSwitch::tellFollowers(const MZShopChoice& chosen) {
  // A copy: a follower may follow or unfollow while the switch is told.
  const auto followers = registry();
  for (const auto& [folder, follower] : followers) {
    if (follower) follower(chosen);
  }
}

void MZShopSwitch::follow(const std::string& folder, Follower follower) {
  auto& r = registry();
  auto it = std::find_if(r.begin(), r.end(), [&](const auto& entry) { return entry.first == folder; });
  if (it != r.end()) {
    it->second = std::move(follower);
  } else {
    r.emplace_back(folder, std::move(follower));
  }
}

void MZShopSwitch::unfollow(const std::string& folder) {
  std::erase_if(registry(), [&](const auto& entry) { return entry.first == folder; });
}

std::vector<std::string> MZShopSwitch::followers() {
  std::vector<std::string> out;
  for (const auto& entry : registry()) out.push_back(entry.first);
  return out;
}

MZShopSwitch::DeclaredFollower::DeclaredFollower(const char* folder)
    : declaration_(std::string("shop-switch follower ") + folder, [name = std::string(folder)] {
        const auto all = followers();
        return std::find(all.begin(), all.end(), name) != all.end();
      }) {}
