/*
 * Wires sharing into the application: configure installs the sheet closer and the background
 * observer, and connectKits hands the app ids to the share facade. The configured flag and the
 * observer token sit in one process-wide state that a reset hook replaces as a whole.
 */
#include "web/share/MZShareStartup.h"

#include "account/APNSManager.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/ApplicationNotifications.h"
#include "web/share/MZShareController.h"
#include "web/share/PLShareSDKInterface.h"

namespace {

struct Installed {
  bool configured = false;
  platform::ObserverToken background;
};

Installed& installed() {
  static Installed* state = [] {
    auto* made = new Installed;
    platform::registerResetHook([made] { *made = Installed(); });
    return made;
  }();
  return *state;
}

// Reads the flag at the time of asking, so the declaration can be built before configure has run.
const platform::HookDeclaration sharingHook("sharing", [] { return installed().configured; });

}  // namespace

void MZShareStartup::configure() {
  auto& state = installed();
  state.configured = true;
  APNSManager::sharedInstance().setShareSheetCloser(
      [] { MZShareController::shareInstance().dismissWithAnimation(true); });
  // The token is kept in the shared state, so a reset replaces it together with the flag.
  state.background = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationDidEnterBackgroundNotification,
      [](const platform::Notification&) {
        PLShareSDKInterface::shareShareSDKInterface().functionToCallWhenAppEnterBackground();
      });
}

void MZShareStartup::connectKits() {
  PLShareSDK::connectQQWithAppId(kQQAppId);
  PLShareSDK::connectWechatWithAppId(kWechatAppId);
  PLShareSDK::connectWeiboWithAppId(kWeiboAppKey);
}

bool MZShareStartup::isConfigured() { return installed().configured; }
