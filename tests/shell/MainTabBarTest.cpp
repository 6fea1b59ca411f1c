#include <gtest/gtest.h>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/MZPushRegistration.h"
#include "account/MZShopRights.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/MZChatWiring.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZSocketManager.h"
#include "customers/screens/MZContactInfoController.h"
#include "customers/screens/MZCustomerScreensWiring.h"
#include "finance/MZWithdrawalInfoViewController.h"
#include "marketing/screens/MZMarketCollectionController.h"
#include "orders/screens/MZOrderViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServerConfig.h"
#include "service/MZServiceEnvironment.h"
#include "shell/MZGuideViewController.h"
#include "shell/MZHomeGuideView.h"
#include "shell/MZMainViewController.h"
#include "shell/MZTabbarService.h"
#include "stats/MZStatsWiring.h"
#include "tests/shell/ShellCalls.h"
#include "tests/support/SessionSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "tests/support/http/TestPlatformServer.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZTabbarProtocol.h"

namespace ui = mztest::ui;
using nlohmann::json;

namespace {

constexpr const char* kAccountPath = "/gw/oauthentry/mzv.account/1.0.0/get";

// What the tab bar finds under the More tab's name; the real screen builds after the shell.
class MoreTab : public platform::ViewController, public MZTabbarProtocol {
 public:
  std::optional<std::string> titleForTabbarNav() override { return "更多"; }
  std::vector<std::shared_ptr<platform::BarButtonItem>> rightButtonsForTabbarNav() override {
    return {std::make_shared<platform::BarButtonItem>("设置", platform::BarButtonItem::Style::Plain, nullptr)};
  }
};

// The screens the tab bar makes, registered as the program's wiring does: each test stands alone.
void registerTabScreens() {
  // The customers tab reads its stored inbox.
  MZChatStoreSupport::registerEntities();
  MZMainViewController::registerScreens();
  // The overview and customers tabs come with their folders.
  MZStatsWiring::wire();
  MZCustomerScreensWiring::wire();
  platform::ScreenRegistry::shared().registerScreen("Tabbar", "more", [] { return std::make_shared<MoreTab>(); });
  MZWithdrawalInfoViewController::registerScreens();
  MZOrderViewController::registerScreens();
}

struct MainTabBar : ::testing::Test {
  mztest::ScriptedHttp http;
  std::shared_ptr<MZGuideViewController> guide = std::make_shared<MZGuideViewController>();
  std::shared_ptr<platform::NavigationController> guideNav = platform::NavigationController::make(guide);

  void SetUp() override {
    shelltest::noAdvertisement(*http);
    MZServiceEnvironment::setToast([](const std::string&) {});
    registerTabScreens();
    // The device's push token was registered earlier in the run: changes of tab send nothing.
    MZPushRegistration::sharedInstance().deviceTokenReceived("device-0");
    MZPushRegistration::sharedInstance().tokenRegistered();
  }
  void TearDown() override { MZServiceEnvironment::setToast({}); }

  // Signs in with the admin level and lets the guide present the tab bar.
  std::shared_ptr<MZMainViewController> open(std::int64_t level, bool stubLoad = true) {
    if (stubLoad) {
      shelltest::tabBarLoad(*http, shelltest::stamps(false, false, false, false), shelltest::upgrade(true, false), level != 0);
    } else if (level != 0) {
      shelltest::marketingTools(*http);
    }
    MZKeyChainController::sharedInstance()->setToken("tok");
    MZKeyChainController::putTeamWithName("店铺", 7, 1);
    platform::UserDefaults::standard().set("UserLevel", level);
    ui::showInWindow(guideNav);
    ui::advance(1);
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(guide->presentedViewController());
    if (!nav) return nullptr;
    return std::dynamic_pointer_cast<MZMainViewController>(nav->viewControllers().front());
  }
  // What the navigation bar over the tabs shows: its title and its buttons' titles.
  static std::string bar(MZMainViewController& main) {
    auto shown = main.navigationController()->navigationBar();
    std::string text = shown->title();
    for (const auto& button : platform::findViews<platform::Button>(shown)) text += " [" + button->currentTitle() + "]";
    return text;
  }
  // The requests for the menu stamps sent so far.
  std::size_t stampRequests() {
    std::size_t n = 0;
    for (const auto& r : http->requests()) n += r.path == shelltest::kMenuStampPath;
    return n;
  }
  static std::vector<std::string> titles(const MZMainViewController& main) {
    std::vector<std::string> all;
    for (const auto& tab : main.viewControllers()) all.push_back(tab->title());
    return all;
  }
};

}  // namespace

TEST_F(MainTabBar, AdminLevelZeroHasNoMarketingTabAndMoreMovesUp) {
  auto main = open(0);
  shelltest::customersTabLoad(*http, true);
  ASSERT_TRUE(main);
  EXPECT_EQ(titles(*main), (std::vector<std::string>{"店铺", "客户", "更多"}));
  EXPECT_EQ(main->navigationItem().title(), "店铺主页") << "customer service sees the shop's own page";
  EXPECT_EQ(bar(*main), "店铺主页");
  ASSERT_TRUE(main->tapTab(2));
  EXPECT_TRUE(std::dynamic_pointer_cast<MoreTab>(main->selectedViewController()));
  EXPECT_EQ(main->navigationItem().title(), "更多");
  EXPECT_EQ(bar(*main), "更多 [设置]") << "the bar shows the chosen tab's title and buttons";
  ASSERT_TRUE(main->tapTab(1));
  EXPECT_EQ(bar(*main), "我的客户 [在线]") << "the customers tab's title and its reception-state button";
  // The tab asks its inbox on appearing; the answer comes before the test ends.
  mztest::settle();
}

TEST_F(MainTabBar, OtherLevelsHaveAllFourTabs) {
  auto main = open(1);
  ASSERT_TRUE(main);
  EXPECT_EQ(titles(*main), (std::vector<std::string>{"店铺", "客户", "营销", "更多"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<MZMarketCollectionController>(main->viewControllers()[2]));
  ASSERT_TRUE(main->tapTab(2));
  EXPECT_EQ(main->navigationItem().title(), "营销");
}

TEST_F(MainTabBar, EveryChangeOfTabMovesTheBarAndRegistersThePushTokenOnce) {
  constexpr const char* kRegister = "/gw/entry/mzvpartner.app.active/1.0.0/set";
  http->on("POST", kRegister).json({{"response", {{"is_success", "1"}}}});
  MZPushRegistration::sharedInstance().deviceTokenReceived("device-1");
  MZPushRegistration::sharedInstance().shopChanged();
  auto main = open(1);
  ASSERT_TRUE(main);
  mztest::settle();
  auto registrations = [&] {
    std::size_t n = 0;
    for (const auto& request : http->requests()) n += request.path == kRegister;
    return n;
  };
  EXPECT_EQ(registrations(), 1u) << "the first tab shown is a selection like any other";
  main->setSelectedIndex(2);  // another screen's choice, as after sending to a customer
  mztest::settle();
  EXPECT_EQ(bar(*main), "营销");
  ASSERT_TRUE(main->tapTab(3));
  mztest::settle();
  EXPECT_EQ(bar(*main), "更多 [设置]");
  main->setSelectedIndex(0);
  mztest::settle();
  EXPECT_EQ(bar(*main), "店铺 [] [+]") << "the shop's name, its logo and the menu";
  std::size_t registered = 0;
  for (const auto& request : http->requests()) {
    if (request.path == kRegister) {
      ++registered;
      EXPECT_EQ(request.parameters().at("device_token"), "device-1");
    }
  }
  EXPECT_EQ(registered, 1u) << "registered once in the run, not again on every tab";
}

TEST_F(MainTabBar, UnreadFlagsAndRoutedPushesAskTheServerForTheOtherTabsMarks) {
  http->on("POST", shelltest::kPermissionPath).json(shelltest::permissions());
  http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, false)).once();
  http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, true));
  http->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
  http->on("GET", shelltest::kShopPath).json(shelltest::shopRecord("http://127.0.0.1/logo.png"));
  shelltest::overviewLoad(*http);
  auto main = open(1, false);
  shelltest::customersTabLoad(*http);
  ASSERT_TRUE(main);
  mztest::settle();
  ASSERT_EQ(stampRequests(), 1u);
  EXPECT_FALSE(main->hasDot(3));

  // A system notice while the application is in front: the More tab's mark comes from the server.
  APNSManager::sharedInstance().handleUserInfoForActive({{"type", "notice"}, {"sub_type", "system_notice"}});
  mztest::settle();
  EXPECT_EQ(stampRequests(), 2u);
  EXPECT_TRUE(main->hasDot(3));

  // A tapped push is routed, then the marks are asked again.
  APNSManager::sharedInstance().handleUserInfoForInactive({{"type", "message"}, {"sub_type", "chat"}});
  mztest::settle();
  EXPECT_EQ(main->selectedIndex(), 1u);
  EXPECT_EQ(stampRequests(), 3u);
}

// A burst of unread changes asks the server for the marks with one request at a time: the changes
// made while it is out are asked for once, after its answer.
TEST_F(MainTabBar, OneMenuStampRequestIsOutAtATime) {
  http->on("POST", shelltest::kPermissionPath).json(shelltest::permissions());
  http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, false)).once();
  http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, true)).hold();
  http->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
  http->on("GET", shelltest::kShopPath).json(shelltest::shopRecord("http://127.0.0.1/logo.png"));
  shelltest::overviewLoad(*http);
  auto main = open(1, false);
  ASSERT_TRUE(main);
  mztest::settle();
  ASSERT_EQ(stampRequests(), 1u);

  for (int n = 0; n < 5; ++n) APNSManager::sharedInstance().notifyUnreadChanges();
  mztest::settle();
  EXPECT_EQ(stampRequests(), 2u);
  EXPECT_EQ(http->heldCount(), 1u);

  http->releaseHeld();
  mztest::settle();
  EXPECT_TRUE(main->hasDot(3)) << "the answer's marks are shown";
  EXPECT_EQ(stampRequests(), 3u) << "the changes made meanwhile are asked for once";
  http->releaseHeld();
  mztest::settle();
  EXPECT_EQ(stampRequests(), 3u);
  EXPECT_EQ(http->heldCount(), 0u);

  APNSManager::sharedInstance().notifyUnreadChanges();
  mztest::settle();
  EXPECT_EQ(stampRequests(), 4u) << "with none out, a change asks at once";
  http->releaseHeld();
  mztest::settle();
}

// Chat lines mark the customers tab alone, so they ask the gateway for no stamps. The gateway's
// requests take turns on one connection: a screen opened while a stamp answer is held (the program
// came back to the front) waits for that stamp's short time-out at most, not the usual 30 s.
TEST_F(MainTabBar, ChatLinesAskForNoStampsAndAHeldStampHoldsNoScreenLong) {
  MZChatWiring::wire();  // the chat's totals reach the push flags as in the program
  auto main = open(1);
  ASSERT_TRUE(main);
  mztest::settle();
  ASSERT_EQ(stampRequests(), 1u);

  mztest::TestPlatformServer gateway;
  http->passThrough(gateway.baseUrl());
  auto config = MZServerConfig::current();
  config.gatewayBase = gateway.baseUrl();
  MZServerConfig::set(config);
  gateway.stall(shelltest::kMenuStampPath);
  gateway.replyJson(shelltest::kMarketingToolsPath, {{"response", {{"marketingtools", json::array()}}}});
  const auto asked = [&](const char* path) {
    std::size_t n = 0;
    for (const auto& r : gateway.requests()) n += r.path == path;
    return n;
  };

  // A trickle of chat lines with no stamp out: the customers dot follows them, nothing is asked.
  auto& chat = MZMessageDataManager::sharedInstance();
  for (int n = 1; n <= 20; ++n) {
    chat.setMessages_unread_chat(n);
    mztest::settle();
  }
  EXPECT_TRUE(main->hasDot(1));
  EXPECT_EQ(asked(shelltest::kMenuStampPath), 0u);
  EXPECT_EQ(stampRequests(), 1u);

  // Back in front: one stamp request, whose answer the gateway holds; lines go on meanwhile.
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidBecomeActiveNotification);
  ASSERT_TRUE(gateway.waitForRequests(1));
  for (int n = 21; n <= 40; ++n) {
    chat.setMessages_unread_chat(n);
    platform::RunLoop::main().runPending();
  }
  // The marketing screen asks for its tools behind the held stamp.
  auto market = std::dynamic_pointer_cast<MZMarketCollectionController>(main->viewControllers()[2]);
  ASSERT_TRUE(market);
  const auto opened = std::chrono::steady_clock::now();
  market->fetchNewData();
  ASSERT_TRUE(mztest::runUntil([&] { return asked(shelltest::kMarketingToolsPath) == 1; }, std::chrono::seconds(12)));
  const auto waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  EXPECT_LT(waited, MZTabbarService::kTimeout + 2) << "the screen waited for the held stamp's time-out at most";
  mztest::settle();
  EXPECT_EQ(asked(shelltest::kMenuStampPath), 1u) << "the lines asked for no stamp, before its answer or after";
}

TEST_F(MainTabBar, TheTabBarHasItsLookAndEachTabItsPictures) {
  auto main = open(1);
  ASSERT_TRUE(main);
  auto bar = main->tabBar();
  EXPECT_EQ(bar->selectedTintColor(), platform::Color::rgb255(255, 80, 80));
  ASSERT_TRUE(bar->shadowImage());
  ASSERT_TRUE(bar->backgroundImage());
  EXPECT_EQ(bar->shadowImage()->pixel(0, 0), platform::Color::rgb255(208, 212, 214));
  EXPECT_EQ(bar->backgroundImage()->pixel(0, 0), platform::Color::rgb255(248, 248, 248));
  for (const auto& tab : main->viewControllers()) {
    SCOPED_TRACE(tab->title());
    EXPECT_TRUE(tab->tabBarItem().image());
    EXPECT_TRUE(tab->tabBarItem().selectedImage());
  }
}

TEST(MainTabBarAvatar, TheAvatarIsFetchedOnlyWhenNoneIsStored) {
  registerTabScreens();
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<platform::Error> failure;
    std::vector<std::string> asked;
    std::optional<std::string> avatar;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"none stored", std::nullopt, std::nullopt, {"42"}, "http://127.0.0.1/a.png!160x160.jpg", {}},
      {"an empty one stored", "", std::nullopt, {"42"}, "http://127.0.0.1/a.png!160x160.jpg", {}},
      {"one stored", "http://127.0.0.1/old.png", std::nullopt, {}, "http://127.0.0.1/old.png!160x160.jpg", {}},
      {"the server refuses", std::nullopt, platform::Error("server", 50000, "没有权限", true), {"42"}, std::nullopt,
       {"没有权限"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> asked, toasts;
    MZServiceEnvironment::setToast([&](const std::string& t) { toasts.push_back(t); });
    auto session = MZKeyChainController::sharedInstance();
    mztest::ScriptedHttp scripted;
    // The merchant's account, read by admin id.
    if (!c.asked.empty()) {
      scripted->on("POST", kAccountPath)
          .json(c.failure ? json{{"error_response", {{"code", c.failure->code}, {"msg", c.failure->message}}}}
                          : json{{"response",
                                  {{"account",
                                    {{"account", "9001"}, {"admin_id", "42"}, {"avatar", "http://127.0.0.1/a.png"}, {"gender", 1},
                                     {"mobile", "13800000000"}, {"nick_name", "小明"}, {"qq", ""}, {"weixin_id", ""}, {"words", ""}}}}}});
    }
    scripted->on("POST", shelltest::kPermissionPath).json(shelltest::permissions());
    scripted->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, false));
    scripted->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
    shelltest::marketingTools(*scripted);
    // The overview is made with the tab bar and reads its notice; it is never shown here.
    scripted->on("POST", shelltest::kNoticePath).json({{"response", {{"is_show", false}}}});
    session->setToken("tok");
    MZKeyChainController::putTeamWithName("店铺", 7, 1);
    MZPushRegistration::sharedInstance().deviceTokenReceived("device-0");
    MZPushRegistration::sharedInstance().tokenRegistered();
    session->saveTeamLogo(std::string("http://127.0.0.1/logo.png"));
    mztest::storeSession({{"prf_ai", 42}});
    platform::UserDefaults::standard().remove("user_avatar");
    if (c.stored) platform::UserDefaults::standard().set("user_avatar", *c.stored);
    if (c.stored && !c.stored->empty()) session->saveUserAvatar(*c.stored);
    auto main = std::make_shared<MZMainViewController>();
    platform::UserDefaults::standard().set("UserLevel", 1);
    main->view();
    mztest::settle();
    for (const auto& request : scripted->requests()) {
      if (request.path == kAccountPath) asked.push_back(request.parameters().at("account_id"));
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(session->fetchUserAvatar(), c.avatar);
    EXPECT_EQ(toasts, c.toasts);
    APNSManager::sharedInstance().disposeApns();
    platform::UserDefaults::standard().remove("appCheckTime");
  }
}

TEST_F(MainTabBar, TheCustomersDotFollowsThePushFlagsAndChatUntilTheTabIsChosen) {
  auto main = open(1);
  shelltest::customersTabLoad(*http);
  ASSERT_TRUE(main);
  auto& push = APNSManager::sharedInstance();
  push.handleUserInfoForActive({{"type", "notice"}, {"sub_type", "new_fans_notice"}, {"fans_id", 3}});
  EXPECT_TRUE(main->hasDot(1));
  ASSERT_TRUE(main->tapTab(1));
  EXPECT_FALSE(main->hasDot(1));
  EXPECT_FALSE(push.hasFansNotification());

  // A new chat message marks the tab only while another tab is in front.
  platform::NotificationCenter::defaultCenter().post(MZSocketManager::kUnreadMessage, nullptr);
  EXPECT_FALSE(main->hasDot(1));
  ASSERT_TRUE(main->tapTab(0));
  platform::NotificationCenter::defaultCenter().post(MZSocketManager::kUnreadMessage, nullptr);
  EXPECT_TRUE(main->hasDot(1));

  // The More tab clears the system flag when chosen.
  push.handlePNNotice("system_notice");
  ASSERT_TRUE(main->tapTab(3));
  EXPECT_FALSE(push.hasSystemNotification());
  // The customers tab asks its inbox once it has shown; the answer comes before the test ends.
  mztest::settle();
}

TEST_F(MainTabBar, ABuyersMessageMarksTheCustomersTabOnlyWhileAnotherTabIsInFront) {
  auto main = open(1);
  shelltest::customersTabLoad(*http);
  ASSERT_TRUE(main);
  auto message = [](const std::string& uid, std::int64_t id) {
    return json{{"info_type", "message"}, {"m_id", id}, {"mp_id", 1}, {"fans_id", 100}, {"uid", uid},
                {"external_id", 0}, {"register_type", "weixin"}, {"admin_id", 0}, {"is_autoreply", 0},
                {"is_star", 0}, {"created_time", 1767225600}, {"nickname", "顾客"}, {"content", "你好"},
                {"message_type", "text"}, {"resource_url", ""}, {"memo", ""}, {"transmit", "in"}, {"manager_id", 0}};
  };
  // The customers tab holds the chat at its screen while in front: its messages raise no mark.
  ASSERT_TRUE(main->tapTab(1));
  ui::advance(0.5);
  auto chat = MZSocketManager::existingInstance();
  ASSERT_TRUE(chat) << "the customers tab opens the chat connection";
  EXPECT_TRUE(chat->inboxShown());
  chat->receiveMessage(message("buyer-1", 1));
  EXPECT_FALSE(main->hasDot(1));

  ASSERT_TRUE(main->tapTab(0));
  ui::advance(0.5);
  EXPECT_FALSE(chat->inboxShown());
  chat->receiveMessage(message("buyer-1", 2));
  EXPECT_TRUE(main->hasDot(1));

  ASSERT_TRUE(main->tapTab(1));
  ui::advance(0.5);
  EXPECT_FALSE(main->hasDot(1));
}

TEST_F(MainTabBar, OpenedPushesAreRoutedOrKeptForTheNextTabBar) {
  // A push that launched the application waits for the tab bar and is routed when it loads.
  APNSManager::sharedInstance().handleUserInfoForInactive({{"uri", "withdraw_notice"}, {"params", {{"water_no", "W7"}}}});
  // The withdrawal's detail reads its record by the serial number.
  http->on("POST", "/gw/oauthentry/pay.withdraw.apply/1.0.0/get")
      .json({{"response", {{"is_success", true}, {"data", {{"water_no", "W7"}, {"state", 4}}}}}});
  auto main = open(1);
  shelltest::customersTabLoad(*http);
  ASSERT_TRUE(main);
  ui::advance(0.5);
  auto withdrawal = std::dynamic_pointer_cast<MZWithdrawalInfoViewController>(main->navigationController()->topViewController());
  ASSERT_TRUE(withdrawal);
  EXPECT_EQ(withdrawal->water_no, "W7");
  EXPECT_TRUE(APNSManager::sharedInstance().apnsInfo().is_null());
  EXPECT_TRUE(MZMainViewController::parkedPayload().is_null());

  // While the tab bar is up a tapped push is routed at once.
  APNSManager::sharedInstance().handleUserInfoForInactive({{"type", "message"}, {"sub_type", "chat"}});
  ui::advance(0.5);
  EXPECT_EQ(main->selectedIndex(), 1u);
  EXPECT_EQ(main->navigationController()->topViewController(), main);

  // After a logout ends the subscription, a push waits for the next tab bar.
  APNSManager::sharedInstance().disposeApns();
  const json next = {{"uri", "order_notice"}};
  APNSManager::sharedInstance().handleUserInfoForInactive(next);
  EXPECT_EQ(APNSManager::sharedInstance().apnsInfo(), next);
}

TEST_F(MainTabBar, APushWhileTheGuideIsInFrontIsStored) {
  http->on("POST", shelltest::kPermissionPath).json(shelltest::permissions());
  http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, false));
  http->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
  ui::showInWindow(guideNav);
  auto main = std::make_shared<MZMainViewController>();
  main->view();
  const json payload = {{"uri", "message"}};
  APNSManager::sharedInstance().handleUserInfoForInactive(payload);
  EXPECT_EQ(MZMainViewController::parkedPayload(), payload);
  EXPECT_TRUE(APNSManager::sharedInstance().apnsInfo().is_null());
  APNSManager::sharedInstance().disposeApns();
}

TEST_F(MainTabBar, MenuStampsSetTheDotsAndOnlyTheFirstRefreshSetsTheCustomersDot) {
  http->on("POST", shelltest::kPermissionPath).json(shelltest::permissions());
  http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(true, true, true, false)).once();
  http->on("POST", shelltest::kMenuStampPath).json(shelltest::stamps(false, false, false, true));
  http->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
  http->on("GET", shelltest::kShopPath).json(shelltest::shopRecord("http://127.0.0.1/logo.png"));
  shelltest::overviewLoad(*http);
  auto main = open(1, false);
  ASSERT_TRUE(main);
  mztest::settle();
  EXPECT_FALSE(main->hasDot(0)) << "the tab in front never has a dot";
  EXPECT_TRUE(main->hasDot(1));
  EXPECT_TRUE(main->hasDot(2));
  EXPECT_FALSE(main->hasDot(3));
  EXPECT_EQ(MZKeyChainController::sharedInstance()->fetchTeamLogo(), "http://127.0.0.1/logo.png!160x160.jpg");
  EXPECT_TRUE(ui::findFirst<MZHomeGuideView>(ui::keyWindow())) << "the first refresh shows what is new";

  // Becoming active refreshes again; the version was checked just now, so it is not asked.
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidBecomeActiveNotification, nullptr);
  mztest::settle();
  EXPECT_TRUE(main->hasDot(1)) << "later refreshes leave the customers dot to chat and pushes";
  EXPECT_FALSE(main->hasDot(2));
  EXPECT_TRUE(main->hasDot(3));
  std::size_t versionChecks = 0, stampRequests = 0;
  for (const auto& r : http->requests()) {
    versionChecks += r.path == shelltest::kVersionPath;
    stampRequests += r.path == shelltest::kMenuStampPath;
  }
  EXPECT_EQ(versionChecks, 1u);
  EXPECT_EQ(stampRequests, 2u);

  // Choosing the More tab clears its dot.
  ASSERT_TRUE(main->tapTab(3));
  EXPECT_FALSE(main->hasDot(3));
}

TEST(MainTabBarStamps, RepliesThatFailLeaveTheDots) {
  registerTabScreens();
  const std::vector<std::pair<const char*, std::function<void(mztest::ScriptedTransport::Stub&)>>> cases = {
      {"request fails", [](auto& s) { s.fail(-1001); }},
      {"reply does not map", [](auto& s) { s.json({{"response", {{"shop_stamp", true}}}}); }},
  };
  for (const auto& [name, answer] : cases) {
    SCOPED_TRACE(name);
    auto main = std::make_shared<MZMainViewController>();
    mztest::ScriptedHttp scripted;
    scripted->on("POST", shelltest::kVersionPath).json(shelltest::upgrade(true, false));
    scripted->on("GET", shelltest::kShopPath).fail(-1001);
    scripted->on("POST", shelltest::kPermissionPath).json(shelltest::permissions());
    shelltest::marketingTools(*scripted);
    answer(scripted->on("POST", shelltest::kMenuStampPath));
    // The shop's balance was found enough before; the overview does not ask again.
    auto& rights = MZShopRights::shared();
    if (!rights.arrears()) rights.billingStarted();
    rights.arrearsChecked(rights.arrears()->is_enough);
    shelltest::overviewLoad(*scripted, false);
    MZKeyChainController::sharedInstance()->setToken("tok");
    MZKeyChainController::putTeamWithName("店铺", 7, 1);
    MZPushRegistration::sharedInstance().deviceTokenReceived("device-0");
    MZPushRegistration::sharedInstance().tokenRegistered();
    platform::UserDefaults::standard().set("UserLevel", 1);
    MZServiceEnvironment::setToast([](const std::string&) {});
    ui::showInWindow(platform::NavigationController::make(main));
    mztest::settle();
    for (std::size_t tab = 0; tab < 4; ++tab) EXPECT_FALSE(main->hasDot(tab)) << tab;
    EXPECT_FALSE(main->menuStamp());
    platform::UserDefaults::standard().remove("appCheckTime");
  }
}
