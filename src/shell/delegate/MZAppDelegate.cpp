/*
 * Carries the application from launch to its later events and hands each one to the service that
 * deals with it. Launch is strictly ordered: the instance lock, the hot patch and the
 * configuration come before any kit, and a failed lock or configuration ends it. A push goes
 * through acceptedPush first, whether it launched the application or came later, and then splits
 * by whether the application was active. Answers from other applications come back through
 * handleOpenURL. Most handlers keep no state here; what they compare or change lives in shared
 * services such as the shop rights and the keychain session.
 */
#include "shell/delegate/MZAppDelegate.h"

#include <algorithm>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/screens/MZChatSocketSwitch.h"
#include "app/MZAppStartup.h"
#include "finance/MZArrearsService.h"
#include "finance/MZArrearsView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/kits/PushKit.h"
#include "platform/kits/ShareKits.h"
#include "platform/kits/StartupKits.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/web/WebView.h"
#include "service/MZAnalyticsServices.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "shell/delegate/MZPushPayload.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "shell/statistics/PLHarrowenStatisticsChain.h"
#include "shop/MZVerifierViewController.h"
#include "web/PLQuillonPatcher.h"
#include "web/share/MZShareStartup.h"
#include "web/share/PLShareSDK.h"
#include "web/share/PLShareSDKInterface.h"
#include "account/MZPushRegistration.h"
#include "account/MZTrackingPings.h"

namespace {

// The facade's response delegate: the results become the delegate's toasts.
class ShareResultToasts : public PLShareDelegate {
 public:
  // Forwards to a static function, so this object needs no pointer to the application delegate and
  // cannot keep it alive.
  void shareResponse(std::int64_t result, std::int64_t type) override { MZAppDelegate::shareResponse(result, type); }
};

}  // namespace

// The toasts object is made here and owned by the delegate for its whole life, so it already
// exists when launch passes it to the share facade.
MZAppDelegate::MZAppDelegate(MZServerConfig config)
    : config_(std::move(config)), shareResults_(std::make_shared<ShareResultToasts>()) {}

MZAppDelegate::~MZAppDelegate() = default;

// Returns false only when the lock or the configuration fails, and then no later step runs.
// Nothing after those two can stop the launch.
bool MZAppDelegate::didFinishLaunching(const nlohmann::json& options) {
  // Nothing touches the home folder before its instance lock is held, not even the hot patch,
  // which keeps its script in the preferences.
  if (auto locked = MZAppStartup::takeInstanceLock(); !locked) {
    platform::logError("start-up: " + locked.error().describe());
    return false;
  }
  // The hot patch first: its script may change what every later step does.
  const auto& identity = MZServerConfig::current();
  PLQuillonPatcher::sharedInstance().setupWithRemoteFileName("xsmpch", "Qx7tRb2KvN9sLw4EjYc6Hf1UzPa3Dm8G",
                                                             identity.appId, identity.appSecret);
  // The web user agent, the account library's keys and keychain identity, the in-house statistics,
  // then the application's own assembly (each folder's hooks, stored entities and screens).
  if (auto configured = MZAppStartup::configure(config_); !configured) {
    platform::logError("start-up: " + configured.error().describe());
    return false;
  }

  setUpAppearance();
  auto kits = platform::StartupKits::shared();
  kits->setSharedURLCache(kURLCacheMemoryBytes, kURLCacheDiskBytes);
  kits->startCrashReporting("crash reporter");
  auto shareKits = platform::ShareKits::shared();
  shareKits->registerWechatApp(MZShareStartup::kWechatAppId, kWechatDescription);
  // onResp is static and the lambda captures nothing, so the kit may keep this responder without
  // regard to the delegate's lifetime.
  shareKits->setWechatResponder([](const nlohmann::json& response) { onResp(response); });
  MZShareStartup::connectKits();
  PLShareSDK::setResponseDelegate(shareResults_);
  MZTrackingPings::appLaunched();
  MZShopRights::shared().billingStarted();
  platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->sessionStarted(kMtaAppKey, "");
  registerForPushNotifications();
  // The order of the conditions matters: acceptedPush must pass before describe prints the
  // payload, because describe is meant for acceptable payloads only. A push that launched the
  // application is counted with true, like one received while inactive. Options without the key,
  // or with a refused payload, still launch normally.
  if (auto push = options.find("remoteNotification"); push != options.end() && acceptedPush(*push)) {
    platform::logInfo("Launched from push notification: " + MZPushPayload::describe(*push));
    processRemoteNotification(*push);
    MZTrackingPings::statisticPushNotification(*push, true);
  }
  // Cleared once the launching push has been handled; willEnterForeground clears it again on each
  // return.
  platform::Application::shared().setApplicationIconBadgeNumber(0);
  return true;
}

// The look is filled in completely and then moved into place with one call, so no half-set
// appearance is ever installed. Add new settings before that call.
void MZAppDelegate::setUpAppearance() {
  using platform::Color;
  using platform::Font;
  platform::Appearance look;
  look.textInputTint = Color::darkGray();
  look.barButtonTitleFont = Font::system(16);
  look.navigationBar.background = Color::rgb255(248, 248, 248);
  look.navigationBar.tint = Color::rgb255(80, 80, 80);
  look.navigationBar.hairline = Color::rgb255(208, 212, 214);
  // The title's shadow is set clear at no offset: no shadow, as this platform's titles have none.
  look.navigationBar.titleColor = Color::rgb255(80, 80, 80);
  look.navigationBar.titleFont = Font::boldSystem(18);
  platform::Appearance::set(std::move(look));
  platform::Application::shared().setStatusBarStyle(0);
}

void MZAppDelegate::registerForPushNotifications() {
  using platform::PushKit;
  // The receiver is set before either registration call below, so an answer that comes at once
  // already has somewhere to go.
  auto push = PushKit::shared();
  // The service answers the application object, which tells its delegate.
  push->setReceiver({[](const std::string& token) { platform::Application::shared().registerDeviceToken(token); },
                     [](const std::string& reason) {
                       platform::Application::shared().failToRegisterForRemoteNotifications(reason);
                     }});
  constexpr int kTypes = PushKit::kBadge | PushKit::kSound | PushKit::kAlert;
  // Both branches ask for the same three kinds. With user notification settings the kinds and the
  // remote registration are two separate calls; without them a single call does both.
  if (push->supportsUserNotificationSettings()) {
    push->registerUserNotificationSettings(kTypes);
    push->registerForRemoteNotifications();
  } else {
    push->registerForRemoteNotificationTypes(kTypes);
  }
}

void MZAppDelegate::willResignActive() {
  platform::logInfo("applicationWillResignActive");
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZChatSocketSwitch::disconnectSocket();
}

void MZAppDelegate::didEnterBackground() {
  platform::logInfo("applicationDidEnterBackground");
  PLShareSDKInterface::shareShareSDKInterface().functionToCallWhenAppEnterBackground();
}

// The badge is cleared for everyone, but the rest needs a session token. The socket is opened
// again only if the session state is valid, while the arrears check depends on a chosen shop
// alone.
void MZAppDelegate::willEnterForeground() {
  platform::logInfo("applicationWillEnterForeground");
  platform::Application::shared().setApplicationIconBadgeNumber(0);
  auto session = MZKeyChainController::sharedInstance();
  if (session->token().empty()) return;
  if (MZKeyChainController::checkValidState()) MZChatSocketSwitch::initSocket();
  if (session->shopId()) recheckArrears();
}

void MZAppDelegate::didBecomeActive() {
  platform::logInfo("applicationDidBecomeActive");
  MZTrackingPings::sendAppActivit();
}

// Touches the overlay only when the answer changes: from enough to not enough shows it, the
// reverse removes it, and an equal answer leaves it alone. A failed request is logged and changes
// neither the overlay nor the stored rights.
void MZAppDelegate::recheckArrears() {
  MZArrearsService::getAccountBalanceEnoughWithBlock({[](platform::Result<bool> enough) {
    if (!enough) {
      platform::logWarning("arrears recheck: " + enough.error().describe());
      return;
    }
    auto& rights = MZShopRights::shared();
    // The next line reads through arrears(), so a record has to be there first.
    if (!rights.arrears()) rights.billingStarted();
    // Copied before balanceChanged runs at the end; read after it, the old and new answers could
    // no longer be told apart.
    const bool wasEnough = rights.arrears()->is_enough;
    auto overlay = MZArrearsView::shareInstance();
    if (*enough && !wasEnough) overlay->removeFromController();
    // Over the root that set itself last, as the tabs do on each appearance.
    if (!*enough && wasEnough) overlay->showInController();
    rights.balanceChanged(*enough);
  }, "arrears recheck"});
}

// Brackets are trimmed at the ends only, blanks are removed everywhere. For "<ab cd>" first is 1
// and last is 5, so five characters, "ab cd", are kept and become "abcd". Text that is empty or
// all brackets gives an empty string, as substr would throw on npos.
std::string MZAppDelegate::tokenText(const std::string& description) {
  std::string text = description;
  const auto first = text.find_first_not_of("<>");
  const auto last = text.find_last_not_of("<>");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// The registration object is told of every token, even one that is empty after cleaning, but only
// a non-empty one is sent on.
void MZAppDelegate::didRegisterForRemoteNotifications(const std::string& deviceToken) {
  platform::logInfo("My token is: " + deviceToken);
  const std::string token = tokenText(deviceToken);
  MZPushRegistration::sharedInstance().deviceTokenReceived(token);
  if (!token.empty()) MZPushRegistration::sharedInstance().sendApnsToken(token, false);
}

void MZAppDelegate::didFailToRegisterForRemoteNotifications(const std::string& reason) {
  platform::logWarning("Failed to get token, error: " + reason);
  MZServiceEnvironment::showToast("获取设备APNS失败");
}

bool MZAppDelegate::acceptedPush(const nlohmann::json& payload) {
  if (MZPushPayload::acceptable(payload)) return true;
  // acceptable has just two conditions, so an object that fails it must be nested too deeply.
  platform::logWarning(payload.is_object() ? "push: dropped a payload nested too deeply" : "push: dropped a payload that is no object");
  return false;
}

void MZAppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload) {
  if (!acceptedPush(payload)) return;
  platform::logInfo("Received notification: " + MZPushPayload::describe(payload));
  // When the application is not active, the push takes the same path as one that launched it and
  // is counted with true. When it is active, the active handler gets it and it is counted with
  // false.
  switch (platform::Application::shared().applicationState()) {
    case platform::ApplicationState::Inactive:
    case platform::ApplicationState::Background:
      processRemoteNotification(payload);
      MZTrackingPings::statisticPushNotification(payload, true);
      break;
    case platform::ApplicationState::Active:
      APNSManager::sharedInstance().handleUserInfoForActive(payload);
      MZTrackingPings::statisticPushNotification(payload, false);
      break;
  }
}

void MZAppDelegate::processRemoteNotification(const nlohmann::json& payload) {
  platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->trackEvent("NewAPNS", "NewAPNS", {});
  APNSManager::sharedInstance().handleUserInfoForInactive(payload);
}

void MZAppDelegate::onResp(const nlohmann::json& response) {
  platform::logInfo("onResp: " + response.dump());
  platform::Notification note;
  note.name = VerifierViewController::kWechatPayResultNotification;
  note.object = response;
  platform::NotificationCenter::defaultCenter().post(note);
}

void MZAppDelegate::shareResponse(std::int64_t result, std::int64_t) {
  switch (result) {
    case 0: return MZServiceEnvironment::showToast("分享成功");
    case 1: return MZServiceEnvironment::showToast("分享失败");
    case 2: return MZServiceEnvironment::showToast("取消分享");
    default: return;
  }
}

bool MZAppDelegate::handleOpenURL(const std::string& url) {
  // A payment's answer is WeChat's response to the application, not a share result.
  auto kits = platform::ShareKits::shared();
  // The payment check comes first and consumes the URL, so the share facade never sees a payment's
  // answer. The test is for the presence of a code, not its value: a code of 0 still counts as an
  // answer. For other URLs the facade's result is returned.
  if (auto code = kits->takeWechatPayURL(url)) {
    kits->respondFromWechat({{"type", kWechatPayResponseType}, {"errCode", *code}});
    return true;
  }
  return PLShareSDK::handleOpenURL(url);
}
