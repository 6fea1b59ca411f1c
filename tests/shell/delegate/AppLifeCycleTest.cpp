#include <gtest/gtest.h>

#include "account/APNSManager.h"
#include "app/MZAppStartup.h"
#include "platform/ui/Application.h"
#include "service/MZServiceEnvironment.h"
#include "shell/delegate/MZAppDelegate.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/TestEnvironment.h"

using nlohmann::json;

namespace {

struct AppLifeCycle : ::testing::Test {
  std::shared_ptr<MZAppDelegate> delegate = std::make_shared<MZAppDelegate>(accounttest::testConfig());
  std::vector<std::string> toasts;

  void SetUp() override {
    MZServerConfig::set(accounttest::testConfig());
    platform::Application::shared().setDelegate(delegate);
  }
  void collectToasts() {
    MZServiceEnvironment::setToast([this](const std::string& t) { toasts.push_back(t); });
  }
};

}  // namespace

TEST_F(AppLifeCycle, ALaunchRunsEveryStartUpStepInOrderAndKeepsTheLaunchingPush) {
  auto& app = platform::Application::shared();
  app.setApplicationIconBadgeNumber(5);
  const json push = {{"uri", "withdraw_notice"}, {"params", {{"water_no", "W1"}}}};
  ASSERT_TRUE(app.launch({{"remoteNotification", push}}));
  EXPECT_EQ(delegate->startupSteps(),
            (std::vector<std::string>{"application", "hot patch", "sms code service", "login service",
                                      "keychain identity", "appearance", "launch tracking", "arrears state",
                                      "analytics", "launching push", "badge"}));
  EXPECT_TRUE(MZAppStartup::missingHooks().empty());
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  EXPECT_EQ(APNSManager::sharedInstance().apnsInfo(), push) << "waits for the tab bar";
  EXPECT_EQ(app.applicationState(), platform::ApplicationState::Active);
}

TEST_F(AppLifeCycle, PushesFollowTheApplicationStateThroughAWholeLifeCycle) {
  auto& app = platform::Application::shared();
  ASSERT_TRUE(app.launch());
  collectToasts();
  auto& push = APNSManager::sharedInstance();

  app.receiveRemoteNotification({{"uri", "withdraw_notice"}});
  EXPECT_EQ(toasts, std::vector<std::string>{"你收到一条提现通知"});
  EXPECT_EQ(push.apnsInfo(), json::object()) << "a push in front is not routed";

  app.enterBackground();
  const json opened = {{"type", "notice"}, {"sub_type", "system_notice"}};
  app.receiveRemoteNotification(opened);
  EXPECT_EQ(push.apnsInfo(), opened);
  EXPECT_TRUE(push.hasSystemNotification);

  app.setApplicationIconBadgeNumber(3);
  app.becomeActive();
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

  app.failToRegisterForRemoteNotifications("denied");
  EXPECT_EQ(toasts.back(), "获取设备APNS失败");
  for (int result : {0, 1, 2, 7}) MZAppDelegate::shareResponse(result, 0);
  EXPECT_EQ(toasts, (std::vector<std::string>{"你收到一条提现通知", "获取设备APNS失败", "分享成功", "分享失败", "取消分享"}));
  app.terminate();
}

// A payload whose depth is past the bound is dropped with a warning before anything copies or
// prints it: at launch, in front and in the background.
TEST_F(AppLifeCycle, PushesNestedTooDeeplyAreDroppedInEveryState) {
  const std::size_t levels = 100000;
  const std::string text = R"({"uri":"withdraw_notice","params":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  // Parsed, never copied: a copy recurses once per level.
  const json deep = json::parse(text);
  const json options = json::parse(R"({"remoteNotification":)" + text + "}");
  auto& app = platform::Application::shared();
  collectToasts();
  mztest::LogCapture log;
  ASSERT_TRUE(app.launch(options));
  EXPECT_EQ(std::count(delegate->startupSteps().begin(), delegate->startupSteps().end(), "launching push"), 0);
  app.receiveRemoteNotification(deep);
  app.enterBackground();
  app.receiveRemoteNotification(deep);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(APNSManager::sharedInstance().apnsInfo(), json::object());
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.find("push: dropped a payload nested too deeply") != std::string::npos; }),
            3);

  // One within the bound still goes through, its log line cut to size.
  const json wide = {{"type", "notice"}, {"sub_type", "system_notice"}, {"text", std::string(100000, 'x')}};
  app.receiveRemoteNotification(wide);
  EXPECT_EQ(APNSManager::sharedInstance().apnsInfo(), wide);
  EXPECT_TRUE(log.contains("bytes in all)"));
}

TEST(AppDelegateToken, TheSystemsTokenDescriptionLosesItsBracketsAndBlanks) {
  EXPECT_EQ(MZAppDelegate::tokenText("<0a1b 2c3d 4e5f>"), "0a1b2c3d4e5f");
  EXPECT_EQ(MZAppDelegate::tokenText("<>"), "");
  EXPECT_EQ(MZAppDelegate::tokenText("abc"), "abc");
}
