/*
 * Drives the application delegate through a simulated application: launch, push registration,
 * pushes in front and in the background, URLs opened from outside, and termination. The results
 * are read from the outside: requests sent, calls the kits received, notifications posted, toasts
 * and the push kept for later. For the launch order, logging versions of the kits write into one
 * shared log and then pass each call on to the real base class. Kits and scripted replies must be
 * in place before the launch, because the launch itself uses them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "app/MZAppStartup.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/kits/PushKit.h"
#include "platform/kits/ShareKits.h"
#include "platform/kits/StartupKits.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/web/WebView.h"
#include "service/MZAnalyticsServices.h"
#include "service/MZServiceEnvironment.h"
#include "shell/delegate/MZAppDelegate.h"
#include "shell/more/MZPreferenceSettingViewController.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "shop/MZVerifierViewController.h"
#include "web/share/MZShareStartup.h"
#include "web/share/PLShareSDK.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/shell/ShellCalls.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "account/MZPushRegistration.h"

using nlohmann::json;

namespace {

struct AppLifeCycle : ::testing::Test {
  std::shared_ptr<MZAppDelegate> delegate = std::make_shared<MZAppDelegate>(accounttest::testConfig());
  std::vector<std::string> toasts;

  // Sets the configuration and attaches the delegate but doesn't launch, so each test can still
  // prepare its kits, replies and options.
  void SetUp() override {
    MZServerConfig::set(accounttest::testConfig());
    platform::Application::shared().setDelegate(delegate);
  }
  void collectToasts() {
    // The collector writes into this fixture's list through a captured pointer, so it is meant to
    // be used only while the fixture lives.
    MZServiceEnvironment::setToast([this](const std::string& t) { toasts.push_back(t); });
  }
};

}  // namespace

// One ordered record of what the launch asked of the outside: the requests it sent and the calls
// each kit received, as they happened.
struct StartupLog {
  mztest::ScriptedHttp& http;
  std::vector<std::string> calls;
  // Index of the first request not yet looked at. Each flush goes on from here, so no request is
  // logged twice.
  std::size_t seenRequests = 0;
  // Stays at −1 until a NewAPNS event is tracked, which tells "never seen" apart from a badge of
  // 0.
  long badgeAtPush = -1;

  // Requests sent since the last call are written first, which puts them ahead of the call being
  // noted. A call equal to the last entry is dropped: A, A, B gives A, B, while A, B, A keeps all
  // three.
  void note(std::string call) {
    flushRequests();
    if (calls.empty() || calls.back() != call) calls.push_back(std::move(call));
  }
  // Runs only when a kit call is noted or the test asks for it, so requests sent after the last
  // kit call need one more flush at the end.
  void flushRequests() {
    const auto requests = http->requests();
    for (; seenRequests < requests.size(); ++seenRequests) {
      const auto& r = requests[seenRequests];
      // Requests to other paths are passed over for good: the index moves past them without an
      // entry.
      if (r.path == "/api/entry") calls.push_back("request " + r.parameters()["method"]);
    }
  }
};

struct LoggedStartupKits : platform::StartupKits {
  StartupLog& log;
  // A probe run once, just before the first logged call of this kit, to see the state that earlier
  // launch steps left.
  std::function<void()> firstCall;
  explicit LoggedStartupKits(StartupLog& l) : log(l) {}
  void noteFirst(std::string call) {
    // The exchange empties the member before the probe runs, so later calls find nothing to run.
    if (auto probe = std::exchange(firstCall, nullptr)) probe();
    log.note(std::move(call));
  }
  void setSharedURLCache(std::int64_t m, std::int64_t d) override {
    noteFirst("url cache " + std::to_string(m) + " " + std::to_string(d));
    // Passing the call on keeps the base kit's own record complete; the launch test counts its
    // entries.
    StartupKits::setSharedURLCache(m, d);
  }
  void startCrashReporting(const std::string& kit) override {
    noteFirst("crash reporting");
    StartupKits::startCrashReporting(kit);
  }
};

struct LoggedShareKits : platform::ShareKits {
  StartupLog& log;
  explicit LoggedShareKits(StartupLog& l) : log(l) {}
  void registerApp(const std::string& kit, const std::string& id) override {
    // Noted before the base class acts, so whatever the call sets off in turn comes later in the
    // log.
    log.note("share facade " + kit);
    ShareKits::registerApp(kit, id);
  }
  void registerWechatApp(const std::string& id, const std::string& description) override {
    log.note("wechat app " + id + " \"" + description + "\"");
    ShareKits::registerWechatApp(id, description);
  }
};

struct LoggedAdTracking : platform::AdTrackingKit {
  StartupLog& log;
  explicit LoggedAdTracking(StartupLog& l) : log(l) {}
  void init(const std::string& key, const std::string& channel) override {
    log.note("launch tracking");
    AdTrackingKit::init(key, channel);
  }
};

struct LoggedAnalytics : platform::AnalyticsKit {
  StartupLog& log;
  explicit LoggedAnalytics(StartupLog& l) : log(l) {}
  void sessionStarted(const std::string& key, const std::string& channel) override {
    log.note("analytics " + key);
    AnalyticsKit::sessionStarted(key, channel);
  }
  void trackEvent(const std::string& name, const std::string& label,
                  const std::map<std::string, std::string>& parameters) override {
    log.note("event " + name);
    // The badge is read while the event is being tracked; once the launch has returned it would
    // already be cleared.
    if (name == "NewAPNS") log.badgeAtPush = platform::Application::shared().applicationIconBadgeNumber();
    AnalyticsKit::trackEvent(name, label, parameters);
  }
};

struct LoggedPush : platform::PushKit {
  StartupLog& log;
  explicit LoggedPush(StartupLog& l) : log(l) {}
  void registerUserNotificationSettings(int types) override {
    log.note("push settings " + std::to_string(types));
    PushKit::registerUserNotificationSettings(types);
  }
  void registerForRemoteNotifications() override {
    log.note("push remote");
    PushKit::registerForRemoteNotifications();
  }
  void registerForRemoteNotificationTypes(int types) override {
    log.note("push types " + std::to_string(types));
    PushKit::registerForRemoteNotificationTypes(types);
  }
};

TEST_F(AppLifeCycle, ALaunchCallsEachServiceInTheStartUpOrderAndKeepsTheLaunchingPush) {
  mztest::ScriptedHttp http;
  shelltest::launchPings(*http);
  // The log refers to the scripted server and the kits refer to the log, so they are created in
  // that order.
  StartupLog log{http, {}, 0, -1};
  auto startupKits = std::make_shared<LoggedStartupKits>(log);
  // Every replacement is installed before the launch; a kit replaced later would miss the calls
  // already made.
  platform::StartupKits::setShared(startupKits);
  platform::ShareKits::setShared(std::make_shared<LoggedShareKits>(log));
  platform::AdTrackingKit::setShared(std::make_shared<LoggedAdTracking>(log));
  platform::AnalyticsKit::setShared(MZAnalyticsServices::kPages, std::make_shared<LoggedAnalytics>(log));
  platform::PushKit::setShared(std::make_shared<LoggedPush>(log));
  // What the steps before the URL cache leave behind, seen when it is set: the appearance table
  // comes just before it.
  bool userAgentBefore = false, statisticsBefore = false, hooksBefore = false, appearanceBefore = false;
  // Runs inside the launch below, at the first startup kit call, and writes its findings into the
  // local flags. They start as false, so they also fail the test if the probe never runs.
  startupKits->firstCall = [&] {
    appearanceBefore = platform::Appearance::current().navigationBar.tint.has_value();
    userAgentBefore = platform::WebView::userAgent().find(MZAppStartup::kUserAgentProduct) != std::string::npos;
    statisticsBefore = platform::UserDefaults::standard().contains(PLHarrowenStatistics::kFirstLaunchKey);
    hooksBefore = MZAppStartup::missingHooks().empty();
  };

  auto& app = platform::Application::shared();
  app.setApplicationIconBadgeNumber(5);
  // The launch options carry this push, so one launch covers both the service order and the
  // handling of the push that opened the application.
  const json push = {{"uri", "withdraw_notice"}, {"params", {{"water_no", "W1"}}}};
  ASSERT_TRUE(app.launch({{"remoteNotification", push}}));
  // Picks up requests sent after the last kit call; without it, an extra one at the end would go
  // unnoticed by the exact comparison below.
  log.flushRequests();

  EXPECT_EQ(log.calls, (std::vector<std::string>{
                           "request mzv.utility.patch.get",
                           "url cache 16777216 104857600",
                           "crash reporting",
                           "wechat app wx3a8f0e2d7c1b5e49 \"demo 2.0\"",
                           "share facade qq",
                           "share facade wechat",
                           "share facade weibo",
                           "launch tracking",
                           "analytics T7Q2WJ9RXM4P",
                           "push settings 7",
                           "push remote",
                           "event NewAPNS",
                       }));
  EXPECT_TRUE(userAgentBefore);
  EXPECT_TRUE(statisticsBefore);
  EXPECT_TRUE(hooksBefore);
  EXPECT_TRUE(appearanceBefore);
  // The log folds equal calls in a row into one entry, so the kit's own count is what rules out a
  // repeated call.
  EXPECT_EQ(startupKits->calls().size(), 2u) << "the cache and crash reporting";
  EXPECT_EQ(app.statusBarStyle(), 0);
  EXPECT_EQ(log.badgeAtPush, 5) << "the launching push is handled before the badge is cleared";
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  EXPECT_EQ(APNSManager::sharedInstance().apnsInfo(), push) << "waits for the tab bar";
  EXPECT_EQ(app.applicationState(), platform::ApplicationState::Active);
}

struct PushRegistrationCase {
  const char* name;
  // Chooses the way of registering: true expects the settings call followed by the remote call,
  // false the single call with types.
  bool newerRegistration;
  // The notification kinds the person permits; 0 stands for a refusal.
  int personAllows;
  std::vector<std::string> calls;
  // The text the preferences screen must show for this permission.
  const char* shown;
};

struct PushRegistration : AppLifeCycle, ::testing::WithParamInterface<PushRegistrationCase> {};

TEST_P(PushRegistration, TheIssuedTokenIsStoredAndRegisteredAndThePermissionShows) {
  constexpr const char* kRegister = "/gw/entry/mzvpartner.app.active/1.0.0/set";
  const auto& c = GetParam();
  mztest::ScriptedHttp http;
  shelltest::launchPings(*http);
  http->on("POST", kRegister).json({{"response", {{"is_success", "1"}}}});
  auto push = platform::PushKit::shared();
  // Both answers are given before the launch, since registration happens during it.
  push->setSupportsUserNotificationSettings(c.newerRegistration);
  push->setPersonAllows(c.personAllows);
  // The service issued a token before the application asked: it arrives once it registers.
  push->issueDeviceToken("<0a1b2c3d 4e5f6a7b>");
  ASSERT_TRUE(platform::Application::shared().launch());
  EXPECT_EQ(push->calls(), c.calls);
  // Checked before the run loop settles: the token is delivered by the loop, so it can't have
  // arrived yet.
  EXPECT_EQ(MZPushRegistration::sharedInstance().storedToken(), "") << "the token comes after the launch, never inside it";
  mztest::settle();
  EXPECT_EQ(MZPushRegistration::sharedInstance().storedToken(), "0a1b2c3d4e5f6a7b");
  std::vector<std::string> registered;
  for (const auto& r : http->requests()) {
    if (r.path == kRegister) registered.push_back(r.parameters().at("device_token"));
  }
  // Comparing the whole list also proves that the token was sent once and not repeated.
  EXPECT_EQ(registered, std::vector<std::string>{"0a1b2c3d4e5f6a7b"});

  auto preferences = std::make_shared<MZPreferenceSettingViewController>();
  preferences->view();
  EXPECT_EQ(preferences->notifiStateLb->text(), c.shown);
}

// One permitted kind is enough for the screen to show notifications as on: alert alone in the
// first case, badge alone in the second. A refusal changes only that text; the calls match the
// first case, and the token is still stored and registered.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PushRegistration,
    ::testing::Values(
        PushRegistrationCase{"NewerAllowed", true, platform::PushKit::kAlert, {"settings:7", "remote"}, "已开启"},
        PushRegistrationCase{"OlderAllowed", false, platform::PushKit::kBadge, {"types:7"}, "已开启"},
        PushRegistrationCase{"RefusedByThePerson", true, 0, {"settings:7", "remote"}, "已关闭"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppLifeCycle, ATokenRefusedOrEmptyIsNotRegistered) {
  mztest::ScriptedHttp http;
  shelltest::launchPings(*http);
  collectToasts();
  ASSERT_TRUE(platform::Application::shared().launch());
  // Set again after the launch, so that the collector is the one in use for the refusal, whatever
  // the launch did with toasts.
  collectToasts();
  auto push = platform::PushKit::shared();
  push->refuseDeviceToken("no network");
  mztest::settle();
  EXPECT_EQ(toasts, std::vector<std::string>{"获取设备APNS失败"});
  // An empty token is kept (it replaces the old one) but not sent to the push back end.
  MZPushRegistration::sharedInstance().deviceTokenReceived("old");
  // Without brackets and blank nothing is left, so this arrives as an empty token.
  push->issueDeviceToken("< >");
  mztest::settle();
  EXPECT_EQ(MZPushRegistration::sharedInstance().storedToken(), "");
  // Looks for the parameter itself on every path, so a request carrying an empty token would fail
  // too.
  for (const auto& r : http->requests()) EXPECT_EQ(r.parameters().count("device_token"), 0u) << r.path;
}

TEST_F(AppLifeCycle, AWechatResponseIsPostedForTheScreenWaitingForIt) {
  mztest::ScriptedHttp http;
  shelltest::launchPings(*http);
  ASSERT_TRUE(platform::Application::shared().launch());
  std::vector<json> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      VerifierViewController::kWechatPayResultNotification, [&](const platform::Notification& note) {
        // The pointer form of any_cast gives null for an object of another type, so such a
        // notification is skipped and nothing is thrown.
        if (const auto* response = std::any_cast<json>(&note.object)) posted.push_back(*response);
      });
  const json response = {{"errCode", 0}, {"type", 5}, {"returnKey", "pay-1"}};
  EXPECT_TRUE(platform::ShareKits::shared()->respondFromWechat(response));
  EXPECT_EQ(posted, std::vector<json>{response});
  EXPECT_EQ(platform::ShareKits::shared()->wechatRegistrations(),
            (std::vector<std::pair<std::string, std::string>>{{"wx3a8f0e2d7c1b5e49", "demo 2.0"}}));
}

TEST_F(AppLifeCycle, APaymentAnswerOpenedIntoTheAppIsPostedAndNotTakenForAShare) {
  mztest::ScriptedHttp http;
  shelltest::launchPings(*http);
  auto& app = platform::Application::shared();
  ASSERT_TRUE(app.launch());
  collectToasts();
  std::vector<json> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      VerifierViewController::kWechatPayResultNotification, [&](const platform::Notification& note) {
        if (const auto* response = std::any_cast<json>(&note.object)) posted.push_back(*response);
      });
  const std::string appId = MZShareStartup::kWechatAppId;
  EXPECT_TRUE(app.openURLFromOutside(platform::ShareKits::wechatPayAnswerURL(appId, -2)));
  // A result that isn't a number still produces an answer: "oops" is posted as errCode −1, while
  // the −2 above comes through unchanged.
  EXPECT_TRUE(app.openURLFromOutside(appId + "://pay/?returnKey=&ret=oops"));
  EXPECT_EQ(posted, (std::vector<json>{{{"type", 5}, {"errCode", -2}}, {{"type", 5}, {"errCode", -1}}}));
  // A share result would have raised a toast, so an empty list shows that neither URL took that
  // way.
  EXPECT_TRUE(toasts.empty());
  // Another app's pay answer is not ours.
  EXPECT_FALSE(platform::ShareKits::shared()->takeWechatPayURL("wx0000://pay/?ret=0"));
}

TEST_F(AppLifeCycle, PushesFollowTheApplicationStateThroughAWholeLifeCycle) {
  auto& app = platform::Application::shared();
  ASSERT_TRUE(app.launch());
  collectToasts();
  auto& push = APNSManager::sharedInstance();

  // In front, the push is announced with a toast and not kept for routing; in the background,
  // further down, it is kept and adds no toast.
  app.receiveRemoteNotification({{"uri", "withdraw_notice"}});
  EXPECT_EQ(toasts, std::vector<std::string>{"你收到一条提现通知"});
  EXPECT_EQ(push.apnsInfo(), json::object()) << "a push in front is not routed";

  app.enterBackground();
  const json opened = {{"type", "notice"}, {"sub_type", "system_notice"}};
  app.receiveRemoteNotification(opened);
  EXPECT_EQ(push.apnsInfo(), opened);
  EXPECT_TRUE(push.hasSystemNotification());

  app.setApplicationIconBadgeNumber(3);
  // Coming to the front clears the badge again, from 3 to 0, as the launch does.
  app.becomeActive();
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

  app.failToRegisterForRemoteNotifications("denied");
  EXPECT_EQ(toasts.back(), "获取设备APNS失败");
  // Five results go in and three toasts come out, for success, failure and cancelling in that
  // order; the other two results stay silent.
  for (int result : {0, 1, 2, 7, -1}) MZAppDelegate::shareResponse(result, 0);
  EXPECT_EQ(toasts, (std::vector<std::string>{"你收到一条提现通知", "获取设备APNS失败", "分享成功", "分享失败", "取消分享"}));
  // The facade's results reach the same mapping: the delegate is its response delegate.
  toasts.clear();
  // The list was emptied first, so the one toast found must come from this URL: its −2 ends as a
  // cancelled share.
  EXPECT_TRUE(PLShareSDK::handleOpenURL(platform::ShareKits::wechatAnswerURL(MZShareStartup::kWechatAppId, -2)));
  EXPECT_EQ(toasts, std::vector<std::string>{"取消分享"});
  app.terminate();
}

// A payload whose depth is past the bound is dropped with a warning before anything copies or
// prints it: at launch, in front and in the background.
TEST_F(AppLifeCycle, PushesNestedTooDeeplyAreDroppedInEveryState) {
  const std::size_t levels = 100000;
  const std::string text = R"({"uri":"withdraw_notice","params":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  // Parsed, never copied: a copy recurses once per level.
  const json deep = json::parse(text);
  // Parsed again from the text, because building the options around the value above would copy it.
  const json options = json::parse(R"({"remoteNotification":)" + text + "}");
  auto& app = platform::Application::shared();
  collectToasts();
  // Capturing starts before the launch, which has to give the first of the three warnings.
  mztest::LogCapture log;
  ASSERT_TRUE(app.launch(options));
  app.receiveRemoteNotification(deep);
  app.enterBackground();
  app.receiveRemoteNotification(deep);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(APNSManager::sharedInstance().apnsInfo(), json::object());
  // One warning for each delivery: in the launch options, in front and in the background.
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.find("push: dropped a payload nested too deeply") != std::string::npos; }),
            3);

  // One within the bound still goes through, its log line cut to size.
  const json wide = {{"type", "notice"}, {"sub_type", "system_notice"}, {"text", std::string(100000, 'x')}};
  app.receiveRemoteNotification(wide);
  // The push is kept whole; only its log line is shortened.
  EXPECT_EQ(APNSManager::sharedInstance().apnsInfo(), wide);
  EXPECT_TRUE(log.contains("bytes in all)"));
}

// Covers the ends of the range: brackets with nothing between them give an empty text, and a text
// without brackets or blanks comes back unchanged.
TEST(AppDelegateToken, TheSystemsTokenDescriptionLosesItsBracketsAndBlanks) {
  EXPECT_EQ(MZAppDelegate::tokenText("<0a1b 2c3d 4e5f>"), "0a1b2c3d4e5f");
  EXPECT_EQ(MZAppDelegate::tokenText("<>"), "");
  EXPECT_EQ(MZAppDelegate::tokenText("abc"), "abc");
}
