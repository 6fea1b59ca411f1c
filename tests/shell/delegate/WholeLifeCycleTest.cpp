/*
 * Takes the application object through launch, guide, background, foreground and termination
 * against scripted HTTP answers, and checks what reaches the server, the socket hooks and the
 * screen. The fixture installs configuration, delegate and hooks. A test then scripts its answers,
 * launches, and shows the guide if it needs the tab bar, which the guide presents when the session
 * is valid. Answers have to be scripted before the step that asks for them, and settle() has to
 * run before the results are read. Balance answers are used up in the order they were scripted, so
 * that order is the story the first test tells.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/PLBaseAccountService.h"
#include "account/screens/MZChatSocketSwitch.h"
#include "chat/MZSocketManager.h"
#include "finance/MZArrearsView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "service/MZServiceEnvironment.h"
#include "shell/MZGuideViewController.h"
#include "shell/MZHomeGuideView.h"
#include "shell/MZMainViewController.h"
#include "shell/delegate/MZAppDelegate.h"
#include "stats/MZOverviewViewController.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/shell/ShellCalls.h"
#include "tests/support/SessionSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "tests/support/ui/UIDriver.h"

namespace ui = mztest::ui;
using nlohmann::json;

namespace {

json balance(bool enough) { return {{"response", {{"is_enough", enough}}}}; }

struct WholeLifeCycle : ::testing::Test {
  mztest::ScriptedHttp http;
  std::shared_ptr<MZAppDelegate> delegate = std::make_shared<MZAppDelegate>(accounttest::testConfig());
  // Holds "open" and "close" in the order the hooks ran, so a test compares both the number of
  // calls and their sequence.
  std::vector<std::string> socketCalls;
  // Null until showGuide() runs; mainTabBar() dereferences it, so showGuide() has to come first.
  std::shared_ptr<MZGuideViewController> guide;

  void SetUp() override {
    MZServerConfig::set(accounttest::testConfig());
    platform::Application::shared().setDelegate(delegate);
    MZServiceEnvironment::setToast([](const std::string&) {});
    shelltest::launchPings(*http);
    // The hooks do nothing but append a word, so no chat connection is needed to see when the
    // switch would open or close one.
    MZChatSocketSwitch::setHooks({[this] { socketCalls.push_back("open"); }, [this] { socketCalls.push_back("close"); }});
  }
  // Puts the same token in the session and in the account service's keychain entry, then stores a
  // team. The team's id, 7, is the mzv_id that the balance requests are expected to carry.
  static void signIn() {
    auto session = MZKeyChainController::sharedInstance();
    session->setToken("tok");
    PLBaseAccountService::setAccessTokenToKeychain("tok");
    MZKeyChainController::putTeamWithName("店铺", 7, 1);
  }
  // The main storyboard's first screen, as the platform shows it after launch.
  void showGuide() {
    guide = std::make_shared<MZGuideViewController>();
    ui::showInWindow(platform::NavigationController::make(guide));
    ui::advance(1);
    mztest::settle();
  }
  // The guide presents a navigation controller whose first screen is the tab bar. The result is
  // null when nothing is presented or when either cast finds another type, so callers assert on it
  // before use.
  std::shared_ptr<MZMainViewController> mainTabBar() const {
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(guide->presentedViewController());
    return nav ? std::dynamic_pointer_cast<MZMainViewController>(nav->viewControllers().front()) : nullptr;
  }
  // Adds 1 for a request that passes all three tests and 0 otherwise. count() stands before at()
  // because at() throws on a missing key, and requests to this path without an action are
  // possible.
  std::size_t activityPings() const {
    std::size_t n = 0;
    for (const auto& r : http->requests()) n += r.path == "/v1/app" && r.query.count("action") && r.query.at("action") == "activity_click";
    return n;
  }
  // Compares the path alone; the method and parameters do not matter to the count.
  std::size_t sent(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : http->requests()) n += r.path == path;
    return n;
  }
};

}  // namespace

// Four balance answers drive this test: enough when the overview first shows, short on the first
// and second return to the foreground, enough on the third. The overlay is therefore absent,
// shown, still shown, then gone.
TEST_F(WholeLifeCycle, ASignedInMerchantGoesThroughLaunchBackgroundAndForeground) {
  http->on("GET", shelltest::kSplashPath).json({{"response", {{"image_url", ""}, {"is_show", false}}}});
  shelltest::tabBarLoad(*http, shelltest::stamps(false, true, false, false), shelltest::upgrade(true, false), false, false);
  // The More tab, made with the tab bar, asks for its banners and menu.
  http->on("POST", "/gw/oauthentry/xsm.shop.exhibitions/1.0.0/get").json({{"response", {{"exhibitions", json::array()}}}});
  http->on("POST", "/gw/oauthentry/xsm.shop.moremenu/1.0.0/get").json({{"response", {{"moremenu", json::array()}}}});
  // The overview asks once for the shop when first shown; the foreground checks follow.
  http->on("POST", shelltest::kBalancePath).json(balance(true)).once();
  // Two short answers, one for each of the first two returns to the foreground.
  http->on("POST", shelltest::kBalancePath).json(balance(false)).once();
  http->on("POST", shelltest::kBalancePath).json(balance(false)).once();
  // The overlay's recharge page.
  http->on("GET", shelltest::kRechargePagePath).reply(200, "text/html; charset=utf-8", "<title>余额充值</title>");
  // Scripted last and without once(), so it serves the third return, after the three single
  // answers are used up.
  http->on("POST", shelltest::kBalancePath).json(balance(true));
  // No device token yet: the tab bar's first selection withdraws any registered before.
  http->on("POST", "/gw/oauthentry/mzvpartner.app.active/1.0.0/delete").json({{"response", {{"is_success", true}}}});
  http->on("POST", "/gw/oauthentry/mzv.account/1.0.0/get")
      .json({{"response",
              {{"account",
                {{"account", "9001"}, {"admin_id", "42"}, {"avatar", "http://127.0.0.1/a.png"}, {"gender", 1},
                 {"mobile", "13800000000"}, {"nick_name", "小明"}, {"qq", ""}, {"weixin_id", ""}, {"words", ""}}}}}});
  // Signing in comes before launch, so the session is already there when the guide decides whether
  // to open the tab bar.
  signIn();
  auto& app = platform::Application::shared();
  ASSERT_TRUE(app.launch());
  // This 42 is the account_id expected in the account request below. It must be stored before
  // showGuide(), which brings up the tab bar that sends the request.
  mztest::storeSession({{"prf_ai", 42}});
  showGuide();

  auto main = mainTabBar();
  ASSERT_TRUE(main) << "a valid session opens the tab bar once the splash is over";
  EXPECT_FALSE(guide->splashViewController());
  EXPECT_TRUE(main->hasDot(1));
  EXPECT_TRUE(ui::findFirst<MZHomeGuideView>(ui::keyWindow()));
  EXPECT_EQ(sent(shelltest::kVersionPath), 1u);
  // The loop checks whatever account requests were sent and would also pass with none; the avatar
  // expectation after it shows that the answer really arrived.
  for (const auto& r : http->requests()) {
    if (r.path == "/gw/oauthentry/mzv.account/1.0.0/get") {
      EXPECT_EQ(r.parameters().at("account_id"), "42");
    }
  }
  EXPECT_EQ(MZKeyChainController::sharedInstance()->fetchUserAvatar(), "http://127.0.0.1/a.png!160x160.jpg")
      << "the tab bar fetched the avatar the session had not stored";

  // Leaving: the chat goes offline.
  MZSocketManager::sharedInstance()->inboxAskedServer();
  app.resignActive();
  // The close comes with resignActive(); enterBackground() has not been called yet.
  EXPECT_EQ(socketCalls, std::vector<std::string>{"close"});
  EXPECT_FALSE(MZSocketManager::sharedInstance()->storeFollowsServer());
  app.enterBackground();

  // Back: the socket reopens and the account in arrears covers the overview.
  app.setApplicationIconBadgeNumber(4);
  // The badge goes in as 4, so the 0 read afterwards must come from this return and not from a
  // badge that was never set.
  app.enterForeground();
  mztest::settle();
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  // The socket is open again before becomeActive() is called, so returning to the foreground is
  // enough to reopen it.
  EXPECT_EQ(socketCalls, (std::vector<std::string>{"close", "open"}));
  auto overlay = MZArrearsView::shareInstance();
  ASSERT_TRUE(overlay->isShown());
  EXPECT_TRUE(std::dynamic_pointer_cast<MZOverviewViewController>(main->selectedViewController()));
  // The overlay is laid into the selected tab's own view, not into the window, which is also why
  // the later count looks through that view's subviews.
  EXPECT_EQ(overlay->superview(), main->selectedViewController()->view());
  for (const auto& r : http->requests()) {
    if (r.path == shelltest::kBalancePath) {
      EXPECT_EQ(r.parameters().at("mzv_id"), "7");
    }
  }

  app.becomeActive();
  mztest::settle();
  EXPECT_EQ(activityPings(), 2u) << "one when the launch made the application active, one now";
  EXPECT_EQ(sent(shelltest::kMenuStampPath), 2u) << "the tab bar refreshes its dots";
  EXPECT_EQ(sent(shelltest::kVersionPath), 1u) << "checked less than 48 hours ago";

  // A second time still in arrears: the overlay stays, shown once.
  app.resignActive();
  app.enterBackground();
  // This return takes the second short answer while the overlay is already up.
  app.enterForeground();
  mztest::settle();
  EXPECT_TRUE(overlay->isShown());
  std::size_t overlays = 0;
  // Each comparison adds 0 or 1, so showing the overlay again without removing the first would
  // give 2.
  for (const auto& v : main->selectedViewController()->view()->subviews()) overlays += v->tag() == MZArrearsView::kTag;
  EXPECT_EQ(overlays, 1u);
  app.becomeActive();

  // Paid: the overlay goes.
  app.resignActive();
  app.enterBackground();
  // The third return gets the lasting answer, which says the balance is enough.
  app.enterForeground();
  mztest::settle();
  EXPECT_FALSE(overlay->isShown());
  // The shared rights record has to follow the answer as well as the overlay.
  EXPECT_TRUE(MZShopRights::shared().arrears()->is_enough);
  app.becomeActive();
  mztest::settle();
  app.terminate();
  // One request from the overview and three from the returns to the foreground make 4; becoming
  // active and terminating add none.
  EXPECT_EQ(sent(shelltest::kBalancePath), 4u);
}

// Nobody signs in here. The splash request fails, which still counts as the splash being over, yet
// the guide presents nothing because there is no session.
TEST_F(WholeLifeCycle, WithoutASessionTheGuideStaysAndTheForegroundAsksNothing) {
  http->on("GET", shelltest::kSplashPath).fail(-1001);
  auto& app = platform::Application::shared();
  ASSERT_TRUE(app.launch());
  showGuide();
  EXPECT_FALSE(guide->presentedViewController());
  EXPECT_TRUE(guide->afterSplash());

  app.resignActive();
  app.enterBackground();
  app.enterForeground();
  app.becomeActive();
  mztest::settle();
  // Leaving records a close even without a session, while the return has to find a token before it
  // opens anything.
  EXPECT_EQ(socketCalls, std::vector<std::string>{"close"}) << "no token: no socket";
  EXPECT_EQ(sent(shelltest::kBalancePath), 0u);
}

// Separates the two conditions on returning: the arrears check needs a token, the socket needs a
// chosen shop as well. The guide is not shown, so no splash answer is scripted.
TEST_F(WholeLifeCycle, ATokenWithoutAChosenShopChecksArrearsButOpensNoSocket) {
  http->on("POST", shelltest::kBalancePath).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}});
  auto& app = platform::Application::shared();
  ASSERT_TRUE(app.launch());
  signIn();
  // Comes after signIn(), which stores a team, so that this setting has the last word.
  MZKeyChainController::setTeamChoosed(false);
  app.resignActive();
  app.enterBackground();
  app.enterForeground();
  mztest::settle();
  EXPECT_EQ(socketCalls, std::vector<std::string>{"close"});
  EXPECT_EQ(sent(shelltest::kBalancePath), 1u);
  EXPECT_FALSE(MZArrearsView::shareInstance()->isShown()) << "an error changes nothing";
  // The error reply must not be read as a shortage, so is_enough is still true.
  EXPECT_TRUE(MZShopRights::shared().arrears()->is_enough);
}
