/*
 * Takes the user from a push payload to a screen. handleAPNSData tells two payload shapes apart:
 * one with "type" keeps its fields at the top level, one with "uri" keeps most of them under
 * "params". Both routers end in the same jump functions, which select a tab, push a screen or do
 * both. Several jumps first pop a top screen of the same kind, so repeated notices replace a page
 * instead of stacking copies. A missing tab bar or navigation controller makes a jump do nothing.
 */
#include "shell/APNSDataHandler.h"

#include "account/APNSManager.h"
#include "account/MZCashierConstant.h"
#include "customers/screens/MZContactInfoController.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZOrderViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SearchDisplayController.h"
#include "ui/PLAlertView.h"
#include "web/MZServerCustomModelActionTool.h"
#include "web/MZURLHelper.h"

namespace {

// Gives an empty string for a missing key, a value that is not a string and a non-object alike, so
// the routers can compare the result without handling a JSON type exception.
std::string textAt(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::string();
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The result is an object whatever the payload holds, so later lookups by key find nothing rather
// than meet another JSON type.
nlohmann::json paramsOf(const nlohmann::json& payload) {
  auto found = payload.find("params");
  return found != payload.end() && found->is_object() ? *found : nlohmann::json::object();
}

template <class Screen>
void popSameKind(const APNSDataHandler::Navigation& nav) {
  // Looks at the top screen only; one of the same kind deeper in the stack stays. The cast also
  // matches classes derived from Screen.
  if (nav && std::dynamic_pointer_cast<Screen>(nav->topViewController())) nav->popViewController(false);
}

template <class Screen>
std::shared_ptr<Screen> instantiate(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) {
    platform::logError("push routing: " + made.error().describe());
    return nullptr;
  }
  // The cast gives null when the storyboard entry is of another class, so callers check for null
  // even though creation succeeded.
  return std::dynamic_pointer_cast<Screen>(*made);
}

void push(const APNSDataHandler::Navigation& nav, const std::shared_ptr<platform::ViewController>& screen, bool animated) {
  // Null screens are ignored, so the result of instantiate can be passed straight in.
  if (nav && screen) nav->pushViewController(screen, animated);
}

// Inner presentations go first, the outer one in the completion of that dismissal.
void dismissPresented(const std::shared_ptr<platform::ViewController>& screen) {
  if (!screen) return;
  auto presented = screen->presentedViewController();
  if (!presented) return;
  // If screen A presents B and B presents C, B first dismisses C, and the completion then has A
  // dismiss B.
  if (presented->presentedViewController()) {
    // Held weakly so that the waiting completion does not keep the screen alive.
    std::weak_ptr<platform::ViewController> outer = screen;
    presented->dismissViewController(false, [outer] {
      if (auto s = outer.lock()) s->dismissViewController(false);
    });
  } else {
    screen->dismissViewController(false);
  }
}

void switchOffSearch(const std::shared_ptr<platform::ViewController>& screen) {
  if (screen && screen->searchDisplayController()) screen->searchDisplayController()->setActive(false);
}

// Selects the tab the way a tap does, so the tab's own selection work runs too.
void selectTab(const APNSDataHandler::Tabs& tabs, std::size_t index, bool switchSearchOff) {
  // The index must be below the tab count: with a single tab, index 1 does nothing.
  if (!tabs || tabs->viewControllers().size() <= index) return;
  // Search and presented screens belong to the tab being left, so they are closed before tapTab
  // changes the selection.
  if (switchSearchOff) switchOffSearch(tabs->selectedViewController());
  dismissPresented(tabs->selectedViewController());
  // Screens pushed over the tab bar itself are popped, or they would still cover the newly chosen
  // tab.
  if (auto own = tabs->navigationController()) own->popToRootViewController(false);
  tabs->tapTab(index);
}

std::size_t lastTab(const APNSDataHandler::Tabs& tabs) {
  // Five tabs give 4. With no tabs the 0 is harmless, because selectTab's range check rejects it.
  return tabs && !tabs->viewControllers().empty() ? tabs->viewControllers().size() - 1 : 0;
}

void routeOlder(const nlohmann::json& payload, const APNSDataHandler::Tabs& tabs, const APNSDataHandler::Navigation& nav) {
  const std::string type = textAt(payload, "type");
  const std::string subType = textAt(payload, "sub_type");
  if (type == "message") return APNSDataHandler::jumpToChatListWithTab(tabs);
  if (type != "notice") return;
  if (subType == "order_notice") {
    // 6 opens the cashier and 0 the order screen; other values open nothing.
    const auto orderType = APNSManager::int32At(payload, "order_type");
    if (orderType == 6) return APNSDataHandler::jumpToCashier(nav);
    if (orderType == 0) return APNSDataHandler::jumpToOrderWithNav(nav);
    return;
  }
  if (subType == "new_fans_notice") {
    // The key is checked first because operator[] on a const object needs it to exist. The raw
    // value is passed on, and jumpToNewFans converts it.
    if (payload.contains("fans_id")) APNSDataHandler::jumpToNewFans(payload["fans_id"], nav);
    return;
  }
  if (subType == "system_notice") APNSDataHandler::jumpToSystemWithNav(nav, tabs);
}

void routeNewer(const nlohmann::json& payload, const APNSDataHandler::Tabs& tabs, const APNSDataHandler::Navigation& nav) {
  const std::string uri = textAt(payload, "uri");
  const nlohmann::json params = paramsOf(payload);
  if (uri == "message") return APNSDataHandler::jumpToChatListWithTab(tabs);
  if (uri == "system_notice") return APNSDataHandler::jumpToSystemWithNav(nav, tabs);
  if (uri == "trade.safeguard.xsm") {
    const std::string orderNo = textAt(params, "order_no");
    // A missing, empty or non-string order number opens nothing.
    if (!orderNo.empty()) APNSDataHandler::jumpToOrderSaveguardWithNav(nav, orderNo);
    return;
  }
  if (uri == "order_notice") {
    const auto orderType = APNSManager::int32At(params, "order_type");
    if (orderType == 6) return APNSDataHandler::jumpToCashier(nav);
    if (orderType == 0) return APNSDataHandler::jumpToOrderWithNav(nav);
    return;
  }
  if (uri == "customer_reply_order") return APNSDataHandler::jumpToContactCustomerWithTabVC(tabs);
  if (uri == "notification.web") {
    if (!APNSManager::sharedInstance().takeWebNoticeWhileActive()) return APNSDataHandler::jumpToAdvertiseWebView(params, nav);
    // The callback holds its own copies of params and nav, as the answer may come after this
    // function has returned. Index 0 opens the page; other answers leave the user where they are.
    PLAlertView::showAlertViewWithTitle(textAt(payload, "title"), textAt(payload, "content"), "取消", {"查看"},
                                        [params, nav](const PLPlatformAlert&, long index) {
                                          if (index == 0) APNSDataHandler::jumpToAdvertiseWebView(params, nav);
                                        });
    return;
  }
  if (uri == "withdraw_notice") {
    const auto found = params.find("water_no");
    // Stays unset when the value is missing or not a string, a number included; the withdrawal
    // screen is opened all the same.
    std::optional<std::string> waterNo;
    if (found != params.end() && found->is_string()) waterNo = found->get<std::string>();
    APNSDataHandler::jumpToWithDrawInfoWithWaterNo(waterNo, nav);
  }
}

}  // namespace

void APNSDataHandler::handleAPNSData(const nlohmann::json& payload, const Tabs& tabController,
                                     const Navigation& navController) {
  if (!payload.is_object()) return;
  // "type" wins when both keys are present, even if routeOlder does not know its value; "uri" is
  // not tried afterwards.
  if (payload.contains("type")) return routeOlder(payload, tabController, navController);
  if (payload.contains("uri")) routeNewer(payload, tabController, navController);
}

void APNSDataHandler::jumpToChatListWithTab(const Tabs& tabs) { selectTab(tabs, 1, false); }

void APNSDataHandler::jumpToContactCustomerWithTabVC(const Tabs& tabs) { selectTab(tabs, lastTab(tabs), true); }

void APNSDataHandler::jumpToSystemWithNav(const Navigation& nav, const Tabs& tabs) {
  // Checked here as well as in selectTab, because otherwise the notice screen would be pushed with
  // no tab selected beneath it.
  if (!tabs || tabs->viewControllers().empty()) return;
  // Must come before the push: selectTab pops the tab bar's navigation controller to its root,
  // which would remove a screen pushed there earlier.
  selectTab(tabs, lastTab(tabs), true);
  auto made = platform::ScreenRegistry::shared().instantiate("NoticeCentre", "noticecentre");
  if (!made) return platform::logError("push routing: " + made.error().describe());
  push(nav, *made, false);
}

void APNSDataHandler::jumpToOrderWithNav(const Navigation& nav) {
  // An order screen already on top is kept as it is, not popped and rebuilt as in the jumps that
  // use popSameKind.
  if (!nav || std::dynamic_pointer_cast<MZOrderViewController>(nav->topViewController())) return;
  push(nav, instantiate<MZOrderViewController>(MZOrderViewController::kStoryboard, MZOrderViewController::kIdentifier),
       false);
}

void APNSDataHandler::jumpToCashier(const Navigation& nav) {
  if (!nav) return;
  popSameKind<MZWebViewController>(nav);
  push(nav, MZWebViewController::webViewWithUrl(MZURLHelper::addTokenToURL(MZURLHelper::cashierURL())), false);
  auto& defaults = platform::UserDefaults::standard();
  // Reached only with a navigation controller; without one the early return leaves the stored flag
  // unchanged.
  defaults.set(MZCashierConstant::getHasUnReadPaymentList(), false);
}

void APNSDataHandler::jumpToNewFans(const nlohmann::json& fansId, const Navigation& nav) {
  if (!nav) return;
  popSameKind<MZContactInfoController>(nav);
  auto screen = instantiate<MZContactInfoController>(MZContactInfoController::kStoryboard,
                                                     MZContactInfoController::kIdentifier);
  if (!screen) return;
  // int32At reads by key, so the bare value is wrapped in a small object first.
  const auto id = APNSManager::int32At(nlohmann::json{{"id", fansId}}, "id");
  // The sign decides which field is filled, and it is kept: -42 goes to buyer_id as -42, while 42
  // goes to fans_id. Zero counts as a fans_id.
  if (id < 0) {
    screen->buyer_id = id;
  } else {
    screen->fans_id = id;
  }
  screen->fans_type = 1;
  screen->user = nullptr;
  push(nav, screen, true);
}

void APNSDataHandler::jumpToOrderSaveguardWithNav(const Navigation& nav, const std::string& tid) {
  if (!nav) return;
  popSameKind<MZOrderDetailWebController>(nav);
  auto screen = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::orderDetailsURLWithId(tid), true);
  if (!screen) return;
  // Set before the push, so the screen already has its order number when it is shown.
  screen->orderTid = tid;
  push(nav, screen, false);
}

void APNSDataHandler::jumpToAdvertiseWebView(const nlohmann::json& params, const Navigation& nav) {
  if (!nav) return;
  // Checked before anything closes: a record that opens nothing leaves the merchant's page alone.
  auto record = webviewModelFromJson(params);
  if (!record) return platform::logWarning("push routing: the web notice's parameters do not name a page");
  auto address = MZServerCustomModelActionTool::addressForRecord(*record);
  auto screen = MZWebViewController::webViewWithUrl(address, true);
  if (!screen) return;
  popSameKind<MZWebViewController>(nav);
  push(nav, screen, true);
}

void APNSDataHandler::jumpToWithDrawInfoWithWaterNo(const std::optional<std::string>& waterNo, const Navigation& nav) {
  if (!nav) return;
  popSameKind<MZWithdrawalInfoViewController>(nav);
  auto screen = instantiate<MZWithdrawalInfoViewController>(MZWithdrawalInfoViewController::kStoryboard,
                                                            MZWithdrawalInfoViewController::kIdentifier);
  if (!screen) return;
  // Passed on even when unset, so the screen has to accept a missing number.
  screen->water_no = waterNo;
  push(nav, screen, false);
}
