#include "account/APNSManager.h"

#include "account/MZCashierConstant.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "account/MZSignOut.h"

namespace {
constexpr const char* kButtonTitle = "知道了";
constexpr const char* kSystemNoticeToast = "你收到一条系统通知，请到更多－设置－系统消息下查看";
constexpr const char* kOrderNoticeToast = "你收到一条订单通知";

bool has(const nlohmann::json& payload, const char* key) { return payload.is_object() && payload.contains(key); }

std::string textAt(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::string();
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

const platform::HookDeclaration presenterHook("forced-logout presenter",
                                              [] { return APNSManager::sharedInstance().hasAlertPresenter(); });
const platform::HookDeclaration shareSheetHook("share sheet closer",
                                               [] { return APNSManager::sharedInstance().hasShareSheetCloser(); });

}  // namespace

std::int32_t APNSManager::int32At(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto found = object.find(key);
  if (found == object.end()) return 0;
  if (found->is_number_integer()) return static_cast<std::int32_t>(found->get<std::int64_t>());
  if (found->is_number()) return static_cast<std::int32_t>(found->get<double>());
  if (found->is_string()) {
    // Leading digits as a number, as the servers' texts are read; anything else is 0.
    const std::string& text = found->get_ref<const std::string&>();
    try {
      return static_cast<std::int32_t>(std::stoll(text));
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

APNSManager& APNSManager::sharedInstance() {
  static APNSManager* instance = [] {
    auto* created = new APNSManager;
    platform::registerResetHook([] { APNSManager::reset(); });
    return created;
  }();
  return *instance;
}

void APNSManager::reset() {
  APNSManager& manager = sharedInstance();
  manager = APNSManager();
}

void APNSManager::setAlertPresenter(AlertPresenter presenter) { presenter_ = std::move(presenter); }
void APNSManager::setShareSheetCloser(std::function<void()> closer) { shareSheetCloser_ = std::move(closer); }
void APNSManager::setHasMessageNotification(bool hasMessage) {
  hasMessageNotification_ = hasMessage;
  saveNorifyToDefaults();
}

void APNSManager::saveNorifyToDefaults() const {
  // The whole dictionary is written, and only when it differs from the stored one: each write
  // replaces the suite's file, which a burst of chat lines would otherwise do for every line.
  const nlohmann::json flags = {{"system", hasSystemNotification_},
                                {"order", hasOrderNotification_},
                                {"fan", hasFansNotification_},
                                {"message", hasMessageNotification_}};
  auto& suite = platform::UserDefaults::suite(platform::UserDefaults::appGroupName());
  bool same = false;
  suite.read(kUnreadNotifyKey, [&](const nlohmann::json& stored) { same = stored == flags; });
  if (!same) suite.set(kUnreadNotifyKey, flags);
}

void APNSManager::notifyUnreadChanges() {
  platform::NotificationCenter::defaultCenter().post(kUnreadNotification, this);
}

void APNSManager::notifyChatUnreadChanges() {
  platform::NotificationCenter::defaultCenter().post(kUnreadNotification, this, {{kChatOnlyKey, true}});
}

void APNSManager::disposeApns() {
  if (!apnsDisposable_) return;
  auto dispose = std::move(apnsDisposable_);
  apnsDisposable_ = nullptr;
  dispose();
}

void APNSManager::raise(bool& flag, bool save) {
  flag = true;
  notifyUnreadChanges();
  if (save) saveNorifyToDefaults();
}

namespace {
void markUnreadPayment() {
  auto& defaults = platform::UserDefaults::standard();
  defaults.set(MZCashierConstant::getHasUnReadPaymentList(), true);
  (void)defaults.synchronize();
}
}  // namespace

void APNSManager::handleUserInfoForActive(const nlohmann::json& payload) {
  if (has(payload, "type") && has(payload, "sub_type")) {
    const std::string subType = textAt(payload, "sub_type");
    if (textAt(payload, "type") != "notice") return saveNorifyToDefaults();
    if (subType == "system_notice") {
      MZServiceEnvironment::showToast(kSystemNoticeToast);
      return raise(hasSystemNotification_, true);
    }
    if (subType == "order_notice") {
      const auto orderType = int32At(payload, "order_type");
      if (orderType == 0) MZServiceEnvironment::showToast(kOrderNoticeToast);
      if (orderType == 6) {
        MZServiceEnvironment::showToast(getContentFromAPNS(payload));
        markUnreadPayment();
      }
      return raise(hasOrderNotification_, true);
    }
    if (subType == "new_fans_notice") {
      MZServiceEnvironment::showToast("你有一个新粉丝");
      if (has(payload, "fans_id")) MZPreferenceDataManager::sharedInstance().addNewUserWithId(payload["fans_id"]);
      return raise(hasFansNotification_, true);
    }
    return saveNorifyToDefaults();
  }
  if (has(payload, "uri")) {
    const std::string uri = textAt(payload, "uri");
    if (uri == "logout_notice") return handlePNNoticeForLogout();
    if (uri == "notification.web") {
      webNoticeWhileActive_ = true;
      return setApnsInfo(payload);
    }
    if (uri == "system_notice") {
      MZServiceEnvironment::showToast(kSystemNoticeToast);
      return raise(hasSystemNotification_, false);
    }
    if (uri == "trade.safeguard.xsm") return MZServiceEnvironment::showToast("你收到一条维权订单通知");
    if (uri == "order_notice") {
      const auto orderType = int32At(payload.value("params", nlohmann::json::object()), "order_type");
      if (orderType == 6) {
        MZServiceEnvironment::showToast(getContentFromAPNS(payload));
        markUnreadPayment();
      } else if (orderType == 0) {
        MZServiceEnvironment::showToast(kOrderNoticeToast);
      }
      return;
    }
    if (uri == "withdraw_notice") return MZServiceEnvironment::showToast("你收到一条提现通知");
    return;
  }
  notifyUnreadChanges();
}

void APNSManager::handleUserInfoForInactive(const nlohmann::json& payload) {
  if (has(payload, "type") && has(payload, "sub_type")) {
    platform::logInfo("NEW PN: " + textAt(payload, "type") + " " + textAt(payload, "sub_type"));
    setApnsInfo(payload);
    if (textAt(payload, "type") == "notice") handlePNNotice(textAt(payload, "sub_type"));
    return;
  }
  if (has(payload, "uri")) {
    if (textAt(payload, "uri") == "logout_notice") return handlePNNoticeForLogout();
    setApnsInfo(payload);
  }
}

void APNSManager::handlePNNotice(const std::string& subType) {
  if (subType == "system_notice") return raise(hasSystemNotification_, true);
  if (subType == "order_notice") return raise(hasOrderNotification_, true);
  if (subType == "new_fans_notice") return raise(hasFansNotification_, true);
  saveNorifyToDefaults();
}

std::string APNSManager::getContentFromAPNS(const nlohmann::json& payload) {
  if (!payload.is_object()) return std::string();
  auto aps = payload.find("aps");
  if (aps == payload.end() || !aps->is_object()) return std::string();
  auto alert = aps->find("alert");
  if (alert == aps->end()) return std::string();
  if (alert->is_string()) return alert->get<std::string>();
  if (alert->is_object()) {
    auto body = alert->find("body");
    if (body != alert->end() && body->is_string()) return body->get<std::string>();
  }
  return std::string();
}

void APNSManager::handlePNNoticeForLogoutWithMessage(const std::string& message) {
  if (logoutAlertShown_) return;
  if (shareSheetCloser_) shareSheetCloser_();
  logoutAlertShown_ = true;
  if (!presenter_) {
    platform::logWarning("logout alert with no presenter: " + message);
    return;
  }
  presenter_(message, kButtonTitle, [] { APNSManager::sharedInstance().alertButtonTapped(); });
}

void APNSManager::handlePNNoticeForLogout() {
  handlePNNoticeForLogoutWithMessage("你的帐号在其他设备上登录\n请重新登录");
}

void APNSManager::alertButtonTapped() {
  logoutAlertShown_ = false;
  // The application's first window holds the root screen; before it has one there is no session
  // screen to go back to, and the answer leaves the session alone.
  const auto windows = platform::Application::shared().windows();
  auto root = windows.empty() || !windows.front() ? nullptr : windows.front()->rootViewController();
  if (!root) return;
  MZSignOut::signedOut();
  root->dismissViewController(true);
}
