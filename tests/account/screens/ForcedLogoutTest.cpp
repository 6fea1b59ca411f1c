#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "account/APNSManager.h"
#include "account/MZAdminService.h"
#include "account/MZKeyChainController.h"
#include "account/screens/MZSigninFlow.h"
#include "account/screens/MZSigninViewController.h"
#include "chat/MZChatService.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZSocketManager.h"
#include "tests/account/screens/SigninTestSupport.h"
#include "tests/chat/ChatTestSupport.h"
#include "tests/support/chat/ChatTestServer.h"
#include "account/MZTokenLife.h"

// The forced logout against a live chat connection: whatever raises the alert, its answer ends the
// chat connection with the session, and the next sign-in brings it back.
namespace {

using namespace signintest;
using namespace std::chrono_literals;

class ForcedLogoutTest : public SigninScreenTest {
 protected:
  void SetUp() override {
    SigninScreenTest::SetUp();
    auto config = accounttest::testConfig();
    config.chatApiBase = "http://127.0.0.1:9";
    config.chatSocketHost = chat.host();
    config.chatSocketPort = chat.port();
    MZServerConfig::set(config);
    // The real chat socket, not the recorders of the other screen tests.
    MZChatSocketSwitch::setHooks({});
    // As the app shell installs it: a system alert. The guide is the window's root, which the
    // alert's answer goes back to.
    APNSManager::sharedInstance().setAlertPresenter(
        [](const std::string& message, const std::string& button, std::function<void()> tap) {
          MZSigninFlow::showAlert("", message, button, std::nullopt, [tap](bool) { tap(); });
        });

    http->on("POST", kTokenPath).json({{"access_token", "new-token"}, {"refresh_token", "r"}, {"expires_in", 604800}});
    http->on("POST", kPushDeletePath).json(success());
    http->on("POST", kAccountPath)
        .json({{"response",
                {{"account",
                  {{"account", "9001"}, {"admin_id", "42"}, {"avatar", ""}, {"gender", 1}, {"mobile", "13800000000"},
                   {"nick_name", "小明"}, {"qq", ""}, {"weixin_id", ""}, {"words", ""}}}}}});
    http->on("GET", kTeamsPath).json(twoCompanies());
    http->on("POST", kChoosePath).json(success());
    http->on("POST", kStatePath).json({{"response", {{"is_init", true}}}});
    http->on("POST", kPermissionPath).json(permissions());
  }

  static bool waitFor(const std::function<bool()>& done) { return mztest::runUntil(done, std::chrono::seconds(10)); }
  static std::shared_ptr<MZIMMobFX> client() { return MZIMMobFX::sharedInstance(); }

  // Through the sign-in screen and the shop list, then the connection opened as the customers tab
  // opens it when the main interface starts.
  void signInChooseShopAndOpenChat() {
    auto made = platform::ScreenRegistry::shared().instantiate("Signin", "MZSigninViewController");
    ASSERT_TRUE(made);
    auto screen = std::dynamic_pointer_cast<MZSigninViewController>(*made);
    guide->presentViewController(platform::NavigationController::make(screen), false);
    settle();
    mztest::ui::eraseText(*screen->accountTxt.lock());
    mztest::ui::type(*screen->accountTxt.lock(), "13800000000");
    mztest::ui::type(*screen->pswTxt.lock(), "secret12");
    ASSERT_TRUE(mztest::ui::pressReturn(*screen->pswTxt.lock()));
    settle();
    auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(mztest::ui::topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(mztest::ui::selectRow(*list->tableview(), {0, 0}));
    settle();
    ASSERT_TRUE(MZKeyChainController::checkValidState());

    const auto connections = chat.connectionCount();
    auto dispatcher = MZSocketManager::sharedInstance();
    dispatcher->inboxAskedServer();
    listening.clear();
    listening.add(dispatcher->conversationChanged.subscribe([this](const MZSocketManager::ConversationChange& change) {
      routed.push_back(change.row ? change.row->uid : std::string());
    }));
    dispatcher->initSocket();
    // A new connection that began with the access line of the new session.
    ASSERT_TRUE(waitFor([&] {
      if (client()->connectionStatus() != 1 || !chat.clientConnected() || chat.connectionCount() <= connections) return false;
      for (const auto& r : chat.received()) {
        if (r.connection + 1 == chat.connectionCount() && r.json.is_object() && r.json.value("reqType", 0) == 7) return true;
      }
      return false;
    }));
    EXPECT_EQ(mztest::chatline::bodyOf(chat.requests(7).back())["token"], "new-token");

    // The connection is live: it beats and routes what the server pushes.
    const auto beats = chat.requests(1).size();
    mztest::TestEnvironment::advance(MZIMMobFX::kBeatInterval);
    ASSERT_TRUE(waitFor([&] { return chat.requests(1).size() > beats; }));
    const auto routedBefore = routed.size();
    ++pushed;
    chat.push(pushed, chattest::messageBody("live", pushed));
    ASSERT_TRUE(waitFor([&] { return routed.size() > routedBefore; }));
  }

  mztest::ChatTestServer chat;
  std::vector<std::string> routed;
  platform::Subscriptions listening;
  std::int64_t pushed = 100;
};

TEST_F(ForcedLogoutTest, TheAlertsAnswerClosesTheChatConnectionUntilTheNextSignin) {
  using nlohmann::json;
  struct Road {
    const char* name;
    std::function<void()> raise;
    const char* message;
  };
  const std::vector<Road> roads = {
      {"gateway token error",
       [this] {
         http->on("POST", gw("mzv.shop.admin/1.0.0/get"))
             .json({{"error_response", {{"code", 40009}, {"msg", "token无效"}}}});
         MZAdminService::getAdminWithId("5", {});
       },
       "身份验证失败,请重新登录"},
      {"chat back-end token error",
       [this] {
         http->on("GET", "/mobile/api/read/message").json({{"code", 10004}, {"msg", "token无效"}});
         MZChatService::markReadMessageWithUid(std::string("u1"), std::string("1"), {});
       },
       "身份验证失败,请重新登录"},
      {"logout_notice push", [] { APNSManager::sharedInstance().handlePNNoticeForLogout(); },
       "你的帐号在其他设备上登录\n请重新登录"},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    signInChooseShopAndOpenChat();
    if (HasFatalFailure()) return;

    road.raise();
    settle();
    auto alert = mztest::ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, road.message);
    // Until the answer the connection stays: the merchant still sees where they are.
    EXPECT_EQ(client()->connectionStatus(), 1);
    ASSERT_TRUE(mztest::ui::pressAlertButton("知道了"));
    settle();

    EXPECT_EQ(guide->presentedViewController(), nullptr) << "back on the guide";
    EXPECT_FALSE(MZKeyChainController::checkValidState());
    EXPECT_FALSE(MZTokenLife::rejected());
    EXPECT_FALSE(MZSocketManager::sharedInstance()->storeFollowsServer());
    EXPECT_EQ(client()->connectionStatus(), -1);
    ASSERT_TRUE(waitFor([&] { return !chat.clientConnected(); })) << "the chat socket stays open";

    // Neither a heartbeat nor a reconnection follows, and a push finds nobody to reach.
    const auto beats = chat.requests(1).size();
    const auto connections = chat.connectionCount();
    const auto routedBefore = routed.size();
    ++pushed;
    chat.push(pushed, chattest::messageBody("after", pushed));
    for (int i = 0; i < 4; ++i) mztest::TestEnvironment::advance(64s);
    mztest::settle();
    EXPECT_EQ(chat.requests(1).size(), beats);
    EXPECT_EQ(chat.connectionCount(), connections);
    EXPECT_EQ(routed.size(), routedBefore);
  }
  // The next sign-in and shop choice open it again.
  signInChooseShopAndOpenChat();
}

}  // namespace
