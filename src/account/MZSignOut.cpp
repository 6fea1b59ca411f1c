#include "account/MZSignOut.h"

#include "account/APNSManager.h"
#include "account/MZAccountShops.h"
#include "account/MZActFollowers.h"
#include "account/MZKeyChainController.h"
#include "account/MZPushRegistration.h"
#include "account/MZShopRights.h"
#include "account/MZTokenLife.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/foundation/Singletons.h"
#include "service/MZKeptNotices.h"

namespace {

MZActFollowers<>& registry() {
  static auto* followers = [] {
    auto* created = new MZActFollowers<>;
    platform::registerResetHook([created] { created->clear(); });
    return created;
  }();
  return *followers;
}

}  // namespace

void MZSignOut::signedOut() {
  platform::assertMainLoop("sign-out");
  // The folders drop their state first, while the session still says whose it was (the chat's
  // connection must stop beating before its token is gone).
  registry().tell();
  MZKeyChainController::clearCredentialForLogout();
  MZShopRights::shared().signedOut();
  MZTokenLife::sessionEnded();
  MZPushRegistration::sharedInstance().signedOut();
  MZAccountShops::sharedInstance().forget();
  // A push of the signed-out account waiting to be routed would open its screen for the next one.
  auto& push = APNSManager::sharedInstance();
  push.clear();
  push.disposeApns();
  MZKeptNotices::sharedInstance().forget();
}

void MZSignOut::follow(const std::string& folder, Follower follower) { registry().follow(folder, std::move(follower)); }

void MZSignOut::unfollow(const std::string& folder) { registry().unfollow(folder); }

std::vector<std::string> MZSignOut::followers() { return registry().names(); }

MZSignOut::DeclaredFollower::DeclaredFollower(const char* folder)
    : declaration_(std::string("sign-out follower ") + folder,
                   [name = std::string(folder)] { return registry().follows(name); }) {}
