/*
 * Carries out a shop switch in a fixed order: the session first, then the account library's own
 * leftovers, then the followers, and last the read of the new permissions. Followers are kept by
 * name in a MZActFollowers registry, made on first use and emptied by the reset hook.
 */
#include "account/MZShopSwitch.h"

#include <utility>

#include "account/APNSManager.h"
#include "account/MZActFollowers.h"
#include "account/MZKeyChainController.h"
#include "account/MZPushRegistration.h"
#include "account/MZShopRights.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/foundation/Singletons.h"
#include "service/MZKeptNotices.h"

namespace {

MZActFollowers<MZShopChoice>& registry() {
  static auto* followers = [] {
    auto* created = new MZActFollowers<MZShopChoice>;
    platform::registerResetHook([created] { created->clear(); });
    return created;
  }();
  return *followers;
}

}  // namespace

void MZShopSwitch::shopChosen(const MZShopChoice& chosen) {
  platform::assertMainLoop("shop switch");
  auto session = MZKeyChainController::sharedInstance();
  // The session takes the new shop before anyone else is told, so a follower that asks it during
  // the switch finds the chosen shop.
  session->shopSwitched(chosen);
  auto& rights = MZShopRights::shared();
  // A choice from the certification form has no entry, so no level is passed and the stored one
  // stays.
  rights.shopChosen(chosen.entry ? std::optional<std::int64_t>(chosen.entry->level) : std::nullopt);
  // A push of the old shop waiting to be routed would open its screen in the new one.
  APNSManager::sharedInstance().clear();
  MZPushRegistration::sharedInstance().shopChanged();
  MZKeptNotices::sharedInstance().forget();
  tellFollowers(chosen);
  // This has to follow rights.shopChosen, which clears the permissions; the other way round, an
  // answer already taken could be wiped.
  rights.updatePermission();
}

void MZShopSwitch::tellFollowers(const MZShopChoice& chosen) { registry().tell(chosen); }

void MZShopSwitch::follow(const std::string& folder, Follower follower) { registry().follow(folder, std::move(follower)); }

void MZShopSwitch::unfollow(const std::string& folder) { registry().unfollow(folder); }

std::vector<std::string> MZShopSwitch::followers() { return registry().names(); }

MZShopSwitch::DeclaredFollower::DeclaredFollower(const char* folder)
    : declaration_(std::string("shop-switch follower ") + folder,
                   [name = std::string(folder)] { return registry().follows(name); }) {}
