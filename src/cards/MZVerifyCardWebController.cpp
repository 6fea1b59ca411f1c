/*
 * Opens the page the platform names for a code and lets the verify page spend that code.
 * openVerifiedPage picks the screen by the reply's type and hands it the code it needs. The verify
 * screen is built through the screen registry, so registerScreens must have run first. On that
 * screen the confirm action travels through doAction to pSureUse, which applies the stored
 * scanResult, and the success alert's button then leaves the page.
 */
#include "cards/MZVerifyCardWebController.h"

#include "account/MZTalkingDataManager.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"

void MZVerifyCardWebController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZVerifyCardWebController>(); });
}

std::shared_ptr<MZVerifyCardWebController> MZVerifyCardWebController::webViewWithUrl(const std::optional<std::string>& url,
                                                                                     bool openJSBridge) {
  return webViewWithUrl(url, kPushed, openJSBridge);
}

std::shared_ptr<MZVerifyCardWebController> MZVerifyCardWebController::webViewWithUrl(const std::optional<std::string>& url,
                                                                                     std::uint64_t transition,
                                                                                     bool openJSBridge) {
  if (!url || url->empty()) return nullptr;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier);
  if (!made) {
    platform::logError("verify page: " + made.error().describe());
    return nullptr;
  }
  auto screen = std::dynamic_pointer_cast<MZVerifyCardWebController>(*made);
  // A screen of another class registered under these names gives null too, though without a log
  // line.
  if (!screen) return nullptr;
  screen->initdataWithUrl(*url, transition, openJSBridge);
  return screen;
}

bool MZVerifyCardWebController::openVerifiedPage(platform::ViewController& from, const MZVerifyPageModel& page,
                                                 const std::string& cleaned, const std::string& asRead) {
  // The event and the untitled back item come before the type is looked at, so they take effect
  // even when the answer is false.
  MZTalkingDataManager::sendEvent(kAnalyticsEvent);
  from.navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  std::shared_ptr<MZWebViewController> next;
  const auto address = MZURLHelper::addTokenToURL(page.verifypage_url);
  // For a code read as "12-34" and cleaned to "1234", type 1 gives the trade screen "1234" as its
  // id and type 2 gives the verify screen "12-34".
  if (page.type == MZVerifyPageModel::kTradePage) {
    auto trade = MZOrderDetailWebController::webViewWithUrl(address, true);
    if (trade) trade->setOrderTid(cleaned);
    next = trade;
  } else if (page.type == MZVerifyPageModel::kVerifyPage) {
    auto verify = webViewWithUrl(address, true);
    if (verify) verify->setScanResult(asRead);
    next = verify;
  } else {
    return false;
  }
  // A screen the person has left pushes onto no stack.
  if (next) {
    if (auto navigation = from.navigationController()) navigation->pushViewController(next, true);
  }
  // True means the type was known; the push may still have been skipped for want of a screen or a
  // navigation controller.
  return true;
}

void MZVerifyCardWebController::doAction(const std::string& action, const nlohmann::json& params) {
  // The base screen's actions are tried first, so the confirm action is reached just when the base
  // does not claim it. Other names do nothing.
  if (isDefaultDoAction(action, params)) {
    defaultDoAction(action, params);
  } else if (action == kConfirmAction) {
    pSureUse();
  }
}

void MZVerifyCardWebController::pSureUse() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // The pending call holds the screen weakly, so it does not keep a page the person has left
  // alive.
  std::weak_ptr<MZVerifyCardWebController> weak = std::static_pointer_cast<MZVerifyCardWebController>(shared_from_this());
  MZVerifyCardService::getSureUsedWithScanCode(
      scanResult, {[weak](platform::Result<bool> used) {
                     // The loading view goes before any outcome returns, or a failed call would
                     // leave it up. The two failure notices need no screen; the alert does, as its
                     // delegate.
                     MZViewControllerLoader::dismiss();
                     if (!used) return MZErrorToast::show(used.error(), PLServiceError::kServerRequestErrorText);
                     // A code the platform did not use is no success: the page stays for another try.
                     if (!*used) return MZNotificationManager::showNotificationwith(kNotUsedText);
                     auto self = weak.lock();
                     if (!self) return;
                     auto alert = std::make_shared<platform::AlertView>("", kUsedText, std::nullopt,
                                                                         std::vector<std::string>{"确定"});
                     alert->setDelegate(std::static_pointer_cast<platform::AlertViewDelegate>(self));
                     alert->show();
                   },
                   "code use"});
}

void MZVerifyCardWebController::alertViewClickedButtonAtIndex(platform::AlertView&, long index) {
  if (index != 0) return;
  if (auto navigation = navigationController()) navigation->popViewController(true);
}
