#include "web/share/MZShareStartup.h"

#include "account/APNSManager.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/ApplicationNotifications.h"
#include "service/MZServiceEnvironment.h"
#include "web/share/MZShareController.h"
#include "web/share/PLShareSDKInterface.h"

namespace {

struct Installed {
  std::shared_ptr<MZShareResultToasts> toasts;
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

const platform::HookDeclaration sharingHook("sharing", [] { return installed().toasts != nullptr; });

}  // namespace

void MZShareResultToasts::shareResponse(std::int64_t result, std::int64_t) {
  switch (result) {
    case kSuccess:
      return MZServiceEnvironment::showToast("分享成功");
    case kCancelled:
      return MZServiceEnvironment::showToast("取消分享");
    default:
      return MZServiceEnvironment::showToast("分享失败");
  }
}

void MZShareStartup::configure() {
  auto& state = installed();
  PLShareSDK::connectQQWithAppId(kQQAppId);
  PLShareSDK::connectWechatWithAppId(kWechatAppId);
  PLShareSDK::connectWeiboWithAppId(kWeiboAppKey);
  state.toasts = std::make_shared<MZShareResultToasts>();
  PLShareSDK::setResponseDelegate(state.toasts);
  APNSManager::sharedInstance().setShareSheetCloser(
      [] { MZShareController::shareInstance().dismissWithAnimation(true); });
  state.background = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationDidEnterBackgroundNotification,
      [](const platform::Notification&) {
        PLShareSDKInterface::shareShareSDKInterface().functionToCallWhenAppEnterBackground();
      });
}

bool MZShareStartup::isConfigured() { return installed().toasts != nullptr; }
