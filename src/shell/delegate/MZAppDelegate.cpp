#include "shell/delegate/MZAppDelegate.h"

#include <algorithm>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/PLBaseAccountService.h"
#include "account/PLLoginService.h"
#include "account/screens/MZChatSocketSwitch.h"
#include "app/MZAppStartup.h"
#include "chat/MZSocketManager.h"
#include "finance/MZArrearsService.h"
#include "finance/MZArrearsView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/kits/AnalyticsKit.h"
#include "service/MZAnalyticsServices.h"
#include "service/MZServerConfig.h"
#include "platform/ui/Application.h"
#include "platform/web/WebView.h"
#include "service/MZServiceEnvironment.h"
#include "shell/MZMainViewController.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "shell/statistics/PLHarrowenStatisticsChain.h"
#include "web/PLQuillonPatcher.h"
#include "web/share/PLShareSDK.h"
#include "web/share/PLShareSDKInterface.h"

namespace {

constexpr const char* kMtaAppKey = "T7Q2WJ9RXM4P";

}  // namespace

void MZAppDelegate::step(const char* name) { steps_.emplace_back(name); }

bool MZAppDelegate::didFinishLaunching(const nlohmann::json& options) {
  // The start-up routine also takes the home folder's instance lock, registers the web user agent
  // and starts the statistics library; without it (another instance runs) nothing may start.
  if (auto configured = MZAppStartup::configure(config_); !configured) {
    platform::logError("start-up: " + configured.error().describe());
    return false;
  }
  MZMainViewController::registerScreens();
  step("application");

  // The identities come from the server settings, so a platform of one's own can name others.
  const auto& identity = MZServerConfig::current();
  PLQuillonPatcher::sharedInstance().setupWithRemoteFileName("xsmpch", "Qx7tRb2KvN9sLw4EjYc6Hf1UzPa3Dm8G",
                                                             identity.appId, identity.appSecret);
  step("hot patch");
  PLBaseAccountService::setAppIdValue(identity.appId);
  PLBaseAccountService::setAppSecretValue(identity.appSecret);
  step("sms code service");
  PLLoginService::setClientID(identity.clientId, identity.clientSecret, PLHarrowenStatistics::getDeviceId());
  step("login service");
  PLBaseAccountService::setKeychainId("com.novra.mzv.token", "com.novra.mzv", "com.novra.mzv");
  step("keychain identity");
  platform::Application::shared().setStatusBarStyle(0);
  step("appearance");
  MZKeyChainController::setAndCheckTrackLaunch();
  step("launch tracking");
  MZKeyChainController::sharedInstance()->initArrearsModel();
  step("arrears state");
  platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->sessionStarted(kMtaAppKey, "");
  step("analytics");
  if (auto push = options.find("remoteNotification"); push != options.end() && push->is_object()) {
    platform::logInfo("Launched from push notification: " + push->dump());
    processRemoteNotification(*push);
    MZKeyChainController::sharedInstance()->statisticPushNotification(*push, true);
    step("launching push");
  }
  platform::Application::shared().setApplicationIconBadgeNumber(0);
  step("badge");
  return true;
}

void MZAppDelegate::willResignActive() {
  platform::logInfo("applicationWillResignActive");
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZSocketManager::sharedInstance()->isAlwaysOnline = false;
  MZChatSocketSwitch::disconnectSocket();
}

void MZAppDelegate::didEnterBackground() {
  platform::logInfo("applicationDidEnterBackground");
  PLShareSDKInterface::shareShareSDKInterface().functionToCallWhenAppEnterBackground();
}

void MZAppDelegate::willEnterForeground() {
  platform::logInfo("applicationWillEnterForeground");
  platform::Application::shared().setApplicationIconBadgeNumber(0);
  auto session = MZKeyChainController::sharedInstance();
  if (session->token().empty()) return;
  if (MZKeyChainController::checkValidState()) MZChatSocketSwitch::initSocket();
  if (session->team_id) recheckArrears();
}

void MZAppDelegate::didBecomeActive() {
  platform::logInfo("applicationDidBecomeActive");
  MZKeyChainController::sendAppActivit();
}

void MZAppDelegate::recheckArrears() {
  MZArrearsService::getAccountBalanceEnoughWithBlock({[](platform::Result<bool> enough) {
    if (!enough) {
      platform::logWarning("arrears recheck: " + enough.error().describe());
      return;
    }
    auto session = MZKeyChainController::sharedInstance();
    if (!session->arrears) session->initArrearsModel();
    auto& model = *session->arrears;
    auto overlay = MZArrearsView::shareInstance();
    if (*enough && !model.is_enough) overlay->removeFromController();
    if (!*enough && model.is_enough) overlay->showInController(MZMainViewController::getCurrentVC());
    model.is_enough = *enough;
  }, "arrears recheck"});
}

std::string MZAppDelegate::tokenText(const std::string& description) {
  std::string text = description;
  const auto first = text.find_first_not_of("<>");
  const auto last = text.find_last_not_of("<>");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

void MZAppDelegate::didRegisterForRemoteNotifications(const std::string& deviceToken) {
  platform::logInfo("My token is: " + deviceToken);
  const std::string token = tokenText(deviceToken);
  MZKeyChainController::putApnsToken(token);
  if (!token.empty()) MZKeyChainController::sendApnsToken(token, false);
}

void MZAppDelegate::didFailToRegisterForRemoteNotifications(const std::string& reason) {
  platform::logWarning("push registration failed: " + reason);
  MZServiceEnvironment::showToast("获取设备APNS失败");
}

void MZAppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload) {
  platform::logInfo("Received notification: " + payload.dump());
  switch (platform::Application::shared().applicationState()) {
    case platform::ApplicationState::Inactive:
    case platform::ApplicationState::Background:
      processRemoteNotification(payload);
      MZKeyChainController::sharedInstance()->statisticPushNotification(payload, true);
      break;
    case platform::ApplicationState::Active:
      APNSManager::sharedInstance().handleUserInfoForActive(payload);
      MZKeyChainController::sharedInstance()->statisticPushNotification(payload, false);
      break;
  }
}

void MZAppDelegate::processRemoteNotification(const nlohmann::json& payload) {
  platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->trackEvent("NewAPNS", "NewAPNS", {});
  APNSManager::sharedInstance().handleUserInfoForInactive(payload);
}

void MZAppDelegate::shareResponse(int result, int) {
  switch (result) {
    case 0: return MZServiceEnvironment::showToast("分享成功");
    case 1: return MZServiceEnvironment::showToast("分享失败");
    case 2: return MZServiceEnvironment::showToast("取消分享");
    default: return;
  }
}

bool MZAppDelegate::handleOpenURL(const std::string& url) { return PLShareSDK::handleOpenURL(url); }
