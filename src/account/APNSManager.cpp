#include "account/APNSManager.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "service/MZSimpleDataManager.h"

namespace {
constexpr const char* kButtonTitle = "知道了";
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
void APNSManager::setRootScreen(RootScreen root) { root_ = std::move(root); }
void APNSManager::setShareSheetCloser(std::function<void()> closer) { shareSheetCloser_ = std::move(closer); }
void APNSManager::setChatCloser(std::function<void()> closer) { chatCloser_ = std::move(closer); }

void APNSManager::setHasMessageNotification(bool hasMessage) {
  hasMessageNotification = hasMessage;
  saveNorifyToDefaults();
}

void APNSManager::saveNorifyToDefaults() const {
  // The whole dictionary is rewritten each time; the suite is not synchronised here.
  platform::UserDefaults::suite(platform::UserDefaults::appGroupName())
      .set(kUnreadNotifyKey, {{"system", hasSystemNotification},
                              {"order", hasOrderNotification},
                              {"fan", hasFansNotification},
                              {"message", hasMessageNotification}});
}

void APNSManager::notifyUnreadChanges() {
  platform::NotificationCenter::defaultCenter().post(kUnreadNotification, this);
}

void APNSManager::disposeApns() {
  if (!apnsDisposable_) return;
  auto dispose = std::move(apnsDisposable_);
  apnsDisposable_ = nullptr;
  dispose();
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
  if (isAlertShow) return;
  if (shareSheetCloser_) shareSheetCloser_();
  isAlertShow = true;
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
  isAlertShow = false;
  if (!root_.exists || !root_.exists()) return;
  MZSimpleDataManager::sharedInstance().teams.reset();
  // A chat connection left open would keep beating and routing the revoked account's pushes with
  // nobody signed in.
  if (chatCloser_) chatCloser_();
  MZKeyChainController::clearCredentialForLogout();
  MZKeyChainController::resetTokenError();
  if (root_.dismissPresented) root_.dismissPresented();
}
