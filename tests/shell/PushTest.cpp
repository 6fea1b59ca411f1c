/*
 * Follows a push from its arrival to the screen it opens. APNSManager takes the payload,
 * differently for an active and an inactive application: it shows toasts, raises unread flags and
 * hands payloads to be routed to its subscriber. APNSDataHandler then turns a payload into a tab
 * choice or a pushed screen. The fixture gives both a four-tab navigation stack, a local web
 * server and recorders for toasts and unread notifications. Payloads come in two forms, an older
 * one with type and sub_type and a newer one with uri and params, and the tests cover both.
 */
#include <gtest/gtest.h>

#include "account/APNSManager.h"
#include "account/MZCashierConstant.h"
#include "account/MZKeyChainController.h"
#include "customers/screens/MZContactInfoController.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZOrderViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "shell/APNSDataHandler.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"
#include "tests/support/ui/UIDriver.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "tests/support/SessionSupport.h"

namespace ui = mztest::ui;
using nlohmann::json;

namespace {

// Registered under the notice centre's name, so a test can tell from the top screen's type that
// the route opened it.
class NoticeCentre : public platform::ViewController {};

struct Pushes : ::testing::Test {
  mztest::TestPlatformServer server;
  std::vector<std::string> toasts;
  // Counts the unread notifications posted; a test that reuses the fixture for several payloads
  // sets it back to zero itself.
  int posts = 0;
  platform::ObserverToken observer;
  std::shared_ptr<platform::TabBarController> tabs = std::make_shared<platform::TabBarController>();
  std::shared_ptr<platform::NavigationController> nav;

  void SetUp() override {
    MZServiceEnvironment::setToast([this](const std::string& t) { toasts.push_back(t); });
    observer = platform::NotificationCenter::defaultCenter().addObserver(APNSManager::kUnreadNotification,
                                                                         [this](const auto&) { ++posts; });
    MZWebViewController::registerScreens();
    MZOrderViewController::registerScreens();
    MZContactInfoController::registerScreens();
    MZWithdrawalInfoViewController::registerScreens();
    platform::ScreenRegistry::shared().registerScreen("NoticeCentre", "noticecentre",
                                                      [] { return std::make_shared<NoticeCentre>(); });
    // The merchant's web pages are looked up under the local server, which also makes addresses
    // below server.baseUrl() count as the merchant's own in the web notice test.
    auto c = MZServerConfig::current();
    c.mobileWebBase = server.baseUrl();
    MZServerConfig::set(c);
    // Both values come back in a web notice's address: prf_ti 9 as mzv_id=9 and the token as
    // access_token=tk.
    mztest::storeSession({{"prf_ti", 9}});
    MZKeyChainController::sharedInstance()->setToken("tk");
    std::vector<std::shared_ptr<platform::ViewController>> screens;
    for (const char* title : {"overview", "customers", "marketing", "more"}) {
      auto s = std::make_shared<platform::ViewController>();
      s->setTitle(title);
      screens.push_back(s);
    }
    tabs->setViewControllers(screens);
    nav = platform::NavigationController::make(tabs);
    ui::showInWindow(nav);
  }
  // The toast handler captures the fixture, so it is replaced before the fixture is destroyed.
  void TearDown() override { MZServiceEnvironment::setToast({}); }

  // The unread flags' copy in the app group's defaults; null means that none has been written. The
  // payment flag below is kept in the standard defaults instead.
  json unreadCopy() const {
    return platform::UserDefaults::suite(platform::UserDefaults::appGroupName()).object(APNSManager::kUnreadNotifyKey);
  }
  static bool unreadPayment() {
    return platform::UserDefaults::standard().boolValue(MZCashierConstant::getHasUnReadPaymentList());
  }
  // Calls the handler directly, without the manager, then moves the clock on so that transitions
  // finish before the stack is inspected.
  void route(const json& payload) {
    APNSDataHandler::handleAPNSData(payload, tabs, nav);
    ui::advance(0.5);
  }
  std::shared_ptr<platform::ViewController> top() const { return nav->topViewController(); }
  // Returns at once for a null pointer or a screen that is not a web page, so callers need not
  // check the type first.
  static void waitForPage(const std::shared_ptr<platform::ViewController>& screen) {
    if (auto page = std::dynamic_pointer_cast<MZWebViewController>(screen)) {
      mztest::runUntil([&] { return page->webview() && !page->webview()->isLoading(); });
    }
  }
};

}  // namespace

// The older form writes the stored copy once it has a sub_type, even an unknown one; the newer
// form never writes it here. When type and uri are both present, type decides: a "message" with
// uri "system_notice" gives no toast and no system flag.
TEST_F(Pushes, ActivePushesToastAndRaiseTheirFlags) {
  struct Case {
    json payload;
    std::vector<std::string> toasts;
    bool system, order, fans;
    int posts;
    bool written;  // the stored copy was written
    bool payment;
  };
  const std::string systemToast = "你收到一条系统通知，请到更多－设置－系统消息下查看";
  const json aps = {{"alert", {{"body", "到账 5 元"}}}};
  // For orders, order_type 6, as a number or a string, sets the payment flag and shows the push's
  // own text, taken from alert.body or from alert itself when that is a string. Without an
  // order_type the general order toast appears, while types 2 and 3 stay silent. Only the older
  // form raises the order flag, and it does so for type 3 as well.
  const std::vector<Case> cases = {
      {{{"type", "notice"}, {"sub_type", "system_notice"}}, {systemToast}, true, false, false, 1, true, false},
      {{{"type", "notice"}, {"sub_type", "order_notice"}}, {"你收到一条订单通知"}, false, true, false, 1, true, false},
      {{{"type", "notice"}, {"sub_type", "order_notice"}, {"order_type", "6"}, {"aps", aps}}, {"到账 5 元"}, false, true,
       false, 1, true, true},
      {{{"type", "notice"}, {"sub_type", "order_notice"}, {"order_type", 3}}, {}, false, true, false, 1, true, false},
      {{{"type", "notice"}, {"sub_type", "new_fans_notice"}, {"fans_id", 12}}, {"你有一个新粉丝"}, false, false, true, 1,
       true, false},
      {{{"type", "notice"}, {"sub_type", "other"}}, {}, false, false, false, 0, true, false},
      {{{"type", "message"}, {"sub_type", "x"}, {"uri", "system_notice"}}, {}, false, false, false, 0, true, false},
      {{{"uri", "system_notice"}}, {systemToast}, true, false, false, 1, false, false},
      {{{"uri", "trade.safeguard.xsm"}}, {"你收到一条维权订单通知"}, false, false, false, 0, false, false},
      {{{"uri", "order_notice"}, {"params", {{"order_type", 6}}}, {"aps", {{"alert", "付款"}}}}, {"付款"}, false, false,
       false, 0, false, true},
      {{{"uri", "order_notice"}}, {"你收到一条订单通知"}, false, false, false, 0, false, false},
      {{{"uri", "order_notice"}, {"params", {{"order_type", 2}}}}, {}, false, false, false, 0, false, false},
      {{{"uri", "withdraw_notice"}}, {"你收到一条提现通知"}, false, false, false, 0, false, false},
      {{{"uri", "message"}}, {}, false, false, false, 0, false, false},
      {{{"type", "notice"}}, {}, false, false, false, 1, false, false},
      {json::object(), {}, false, false, false, 1, false, false},
  };
  for (const auto& c : cases) {
    // The stored copy and the payment flag live in user defaults, so they are removed besides
    // resetting the manager; otherwise one row's write would be counted for the next.
    APNSManager::reset();
    platform::UserDefaults::suite(platform::UserDefaults::appGroupName()).remove(APNSManager::kUnreadNotifyKey);
    platform::UserDefaults::standard().remove(MZCashierConstant::getHasUnReadPaymentList());
    toasts.clear();
    posts = 0;
    auto& push = APNSManager::sharedInstance();
    push.handleUserInfoForActive(c.payload);
    SCOPED_TRACE(c.payload.dump());
    EXPECT_EQ(toasts, c.toasts);
    EXPECT_EQ(push.hasSystemNotification(), c.system);
    EXPECT_EQ(push.hasOrderNotification(), c.order);
    EXPECT_EQ(push.hasFansNotification(), c.fans);
    EXPECT_EQ(posts, c.posts);
    EXPECT_EQ(!unreadCopy().is_null(), c.written);
    EXPECT_EQ(unreadPayment(), c.payment);
    // An empty object is the value before any push has been kept. After clear() it is null
    // instead, so the two states can be told apart.
    EXPECT_EQ(push.apnsInfo(), json::object()) << "an active push is not routed";
  }
  APNSManager::reset();
  APNSManager::sharedInstance().handleUserInfoForActive({{"type", "notice"}, {"sub_type", "order_notice"}});
  // One raised flag writes all four, the others as false, so a reader of the copy finds the full
  // set.
  EXPECT_EQ(unreadCopy(), (json{{"system", false}, {"order", true}, {"fan", false}, {"message", false}}));
}

// A web notice that arrives while the application is active is handed to the subscriber and also
// marked. Routing sees the mark and asks with an alert instead of opening the page straight away.
TEST_F(Pushes, AnActiveWebNoticeWaitsForRoutingAndAsksFirst) {
  auto& push = APNSManager::sharedInstance();
  std::vector<json> seen;
  // Subscribing delivers the current value at once, which is why the empty object comes before the
  // payload in the list.
  push.setApnsDisposable(push.receiveAPNSSignal().subscribe([&](const json& v) { seen.push_back(v); }));
  // The key list is spelled json::array() because empty braces would make a null, not an empty
  // array.
  const json payload = {{"uri", "notification.web"},
                        {"title", "活动"},
                        {"content", "新活动"},
                        {"params", {{"detail_url", server.baseUrl() + "/ad"}, {"required_keys", json::array()}}}};
  push.handleUserInfoForActive(payload);
  EXPECT_TRUE(push.webNoticeWhileActive());
  ASSERT_EQ(seen, (std::vector<json>{json::object(), payload}));
  push.clear();
  EXPECT_EQ(seen.size(), 2u) << "clearing does not emit";

  route(payload);
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "活动");
  EXPECT_EQ(alert->message, "新活动");
  // The mark is used up when the alert appears, before a button is pressed. The notice must
  // therefore arrive again below for the second routing to ask.
  EXPECT_FALSE(push.webNoticeWhileActive());
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  ui::advance(0.5);
  EXPECT_EQ(top(), tabs);

  push.handleUserInfoForActive(payload);  // the notice arrives while active again
  push.clear();
  route(payload);
  ASSERT_TRUE(ui::pressAlertButton("查看"));
  ui::advance(0.5);
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
  waitForPage(page);
  EXPECT_EQ(page->loadUrl(), server.baseUrl() + "/ad");
  EXPECT_TRUE(page->openJSBridge());
  // Ends the subscription while the list its callback writes to still exists.
  push.disposeApns();
}

// An opened push is kept for routing, and a later one replaces it. The older form also raises its
// flag and posts, just as it does while active.
TEST_F(Pushes, OpenedPushesAreHandedOnAndRaiseOlderNoticeFlags) {
  auto& push = APNSManager::sharedInstance();
  const json older = {{"type", "notice"}, {"sub_type", "new_fans_notice"}, {"fans_id", 3}};
  push.handleUserInfoForInactive(older);
  EXPECT_EQ(push.apnsInfo(), older);
  EXPECT_TRUE(push.hasFansNotification());
  EXPECT_EQ(posts, 1);
  const json newer = {{"uri", "withdraw_notice"}, {"params", {{"water_no", "W1"}}}};
  push.handleUserInfoForInactive(newer);
  EXPECT_EQ(push.apnsInfo(), newer);
  push.clear();
  // Neither payload names a destination: one has a type without a sub_type, the other only its
  // alert. The value must stay null as clear() left it.
  push.handleUserInfoForInactive({{"type", "notice"}});
  push.handleUserInfoForInactive({{"aps", {{"alert", "x"}}}});
  EXPECT_TRUE(push.apnsInfo().is_null());

  // A payload that arrived before anyone subscribed reaches the first subscriber.
  push.handleUserInfoForInactive(newer);
  json got;
  // The trailing call ends the subscription immediately, so the value has to be delivered during
  // subscribe itself.
  push.receiveAPNSSignal().subscribe([&](const json& v) { got = v; })();
  EXPECT_EQ(got, newer);
}

// However it arrives, a logout push raises the alert, but not a second time while the first is
// still waiting for its tap.
TEST_F(Pushes, LogoutPushesRaiseTheOneAlert) {
  auto& push = APNSManager::sharedInstance();
  int shown = 0;
  std::function<void()> tap;
  push.setAlertPresenter([&](const std::string& message, const std::string&, std::function<void()> onTap) {
    ++shown;
    EXPECT_EQ(message, "你的帐号在其他设备上登录\n请重新登录");
    tap = onTap;
  });
  push.handleUserInfoForActive({{"uri", "logout_notice"}});
  push.handleUserInfoForInactive({{"uri", "logout_notice"}});
  EXPECT_EQ(shown, 1);
  // The logout push is not kept for routing: the value is still the initial empty object.
  EXPECT_TRUE(push.apnsInfo() == json::object());
  // Running the alert's callback is what allows the next logout push to show an alert again.
  tap();
  push.handleUserInfoForInactive({{"uri", "logout_notice"}});
  EXPECT_EQ(shown, 2);
}

// In the first row type wins over uri: "system_notice" alone would choose tab 3 and open the
// notice centre, but with type "message" it chooses tab 1.
TEST_F(Pushes, TabRoutesCloseWhatIsOpenAndSelectTheirTab) {
  struct Case {
    json payload;
    std::size_t tab;
    bool noticeCentre;
  };
  const std::vector<Case> cases = {
      {{{"type", "message"}, {"uri", "system_notice"}}, 1, false},
      {{{"uri", "message"}}, 1, false},
      {{{"type", "notice"}, {"sub_type", "system_notice"}}, 3, true},
      {{{"uri", "system_notice"}}, 3, true},
      {{{"uri", "customer_reply_order"}}, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    // Each row starts on the first tab with one screen pushed over the tabs and another presented
    // from the tab's own screen, so the route has both kinds to close.
    tabs->tapTab(0);
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
    tabs->selectedViewController()->presentViewController(std::make_shared<platform::ViewController>(), false);
    route(c.payload);
    EXPECT_EQ(tabs->selectedIndex(), c.tab);
    EXPECT_FALSE(tabs->viewControllers()[0]->presentedViewController());
    EXPECT_EQ(c.noticeCentre, static_cast<bool>(std::dynamic_pointer_cast<NoticeCentre>(top())));
    nav->popToRootViewController(false);
  }
}

// Routes are sent twice to show that a screen replaces an earlier one of its kind: a stack of two
// is the tabs plus one screen.
TEST_F(Pushes, ScreenRoutesPushTheirScreenOnceOfEachKind) {
  // Set beforehand so that opening the cashier page can be seen to clear it.
  platform::UserDefaults::standard().set(MZCashierConstant::getHasUnReadPaymentList(), true);
  route({{"type", "notice"}, {"sub_type", "order_notice"}, {"order_type", 6}});
  auto cashier = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(cashier);
  waitForPage(cashier);
  EXPECT_EQ(cashier->loadUrl(), *MZURLHelper::addTokenToURL(MZURLHelper::cashierURL()));
  EXPECT_FALSE(unreadPayment());
  nav->popToRootViewController(false);

  for (const json& orders : {json{{"type", "notice"}, {"sub_type", "order_notice"}},
                             json{{"uri", "order_notice"}, {"params", {{"order_type", "0"}}}}}) {
    route(orders);
    route(orders);
    EXPECT_TRUE(std::dynamic_pointer_cast<MZOrderViewController>(top())) << orders.dump();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    nav->popToRootViewController(false);
  }
  // None of these opens a screen: an order type without a page, a new fan without an id, an empty
  // order number, a logout and an unknown uri.
  route({{"uri", "order_notice"}, {"params", {{"order_type", 4}}}});
  route({{"type", "notice"}, {"sub_type", "new_fans_notice"}});
  route({{"uri", "trade.safeguard.xsm"}, {"params", {{"order_no", ""}}}});
  route({{"uri", "logout_notice"}});
  route({{"uri", "unknown"}});
  EXPECT_EQ(top(), tabs);

  // The sign of fans_id selects the field: "-7" fills buyer_id with -7 and leaves fans_id unset,
  // while 12 fills fans_id. Strings and numbers are both accepted.
  for (const auto& [id, fans, buyer] : std::vector<std::tuple<json, std::optional<int>, std::optional<int>>>{
           {"-7", std::nullopt, -7}, {12, 12, std::nullopt}}) {
    route({{"type", "notice"}, {"sub_type", "new_fans_notice"}, {"fans_id", id}});
    route({{"type", "notice"}, {"sub_type", "new_fans_notice"}, {"fans_id", id}});
    auto profile = std::dynamic_pointer_cast<MZContactInfoController>(top());
    ASSERT_TRUE(profile);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(profile->fans_id, fans);
    EXPECT_EQ(profile->buyer_id, buyer);
    EXPECT_EQ(profile->fans_type, 1);
    nav->popToRootViewController(false);
  }

  // The second order takes the place of the first, so the page must show E2.
  route({{"uri", "trade.safeguard.xsm"}, {"params", {{"order_no", "E1"}}}});
  route({{"uri", "trade.safeguard.xsm"}, {"params", {{"order_no", "E2"}}}});
  auto trade = std::dynamic_pointer_cast<MZOrderDetailWebController>(top());
  ASSERT_TRUE(trade);
  waitForPage(trade);
  EXPECT_EQ(trade->orderTid, "E2");
  EXPECT_EQ(trade->loadUrl(), MZURLHelper::orderDetailsURLWithId("E2"));
  EXPECT_TRUE(trade->openJSBridge());
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  nav->popToRootViewController(false);

  route({{"uri", "withdraw_notice"}, {"params", {{"water_no", "W1"}}}});
  // Without a serial number the screen still opens, with water_no unset rather than W1 left from
  // the screen before.
  route({{"uri", "withdraw_notice"}});
  auto withdrawal = std::dynamic_pointer_cast<MZWithdrawalInfoViewController>(top());
  ASSERT_TRUE(withdrawal);
  EXPECT_EQ(withdrawal->water_no, std::nullopt);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(Pushes, WebNoticesOpenTheirPageAndCloseTheCurrentOneOnlyForANewOne) {
  const std::string ours = server.baseUrl() + "/notice";
  // Routes a web notice and returns the page then on top, which is the earlier page when the
  // notice was refused; comparing pointers tells the two apart.
  auto webNotice = [&](json params) {
    route({{"uri", "notification.web"}, {"params", params}});
    auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
    waitForPage(page);
    return page;
  };
  // required_keys selects what is added to the address. The key "token" adds two parameters,
  // access_token and access_token_type.
  auto first = webNotice({{"detail_url", ours}, {"required_keys", {"mzv_id", "token"}}});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->loadUrl(), ours + "?mzv_id=9&access_token=tk&access_token_type=oauth");

  // A record that does not map leaves the merchant's page where it is.
  EXPECT_EQ(webNotice({{"detail_url", ours}}), first);
  EXPECT_EQ(webNotice({{"detail_url", ""}, {"required_keys", json::array()}}), first);

  // The same keys are requested, but this address is not the merchant's own, so nothing is added
  // and the session's token stays out of it.
  auto outside = webNotice({{"detail_url", "http://127.0.0.1:1/x?a=1"}, {"required_keys", {"mzv_id", "token"}}});
  ASSERT_TRUE(outside && outside != first);
  EXPECT_EQ(outside->loadUrl(), "http://127.0.0.1:1/x?a=1");
  EXPECT_EQ(nav->viewControllers().size(), 2u) << "the page replaces the one on top";
  // With no keys requested, even the merchant's own address is loaded unchanged.
  auto plain = webNotice({{"detail_url", ours}, {"required_keys", json::array()}});
  EXPECT_EQ(plain->loadUrl(), ours);
  EXPECT_TRUE(plain->openJSBridge());
}

// The handler is called directly because route() always passes both controllers. The last two
// payloads are malformed, an array and then fields of the wrong type, and must be ignored without
// throwing.
TEST_F(Pushes, MissingControllersMakeRoutesDoNothing) {
  APNSDataHandler::handleAPNSData({{"uri", "message"}}, nullptr, nullptr);
  APNSDataHandler::handleAPNSData({{"uri", "withdraw_notice"}}, tabs, nullptr);
  APNSDataHandler::handleAPNSData(json::array({1}), tabs, nav);
  APNSDataHandler::handleAPNSData({{"uri", 5}, {"params", "x"}}, tabs, nav);
  EXPECT_EQ(top(), tabs);
}
