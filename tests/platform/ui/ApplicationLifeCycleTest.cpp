/*
 * Drives the shared application object through one run, from launch to termination, and checks
 * what a delegate and a set of notification observers hear on the way. The delegate writes its
 * calls as strings into one list, so a single comparison covers order, payload and repeats
 * together. The observers fill a second list, of which only the length is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationNotifications.h"

namespace {

// Payloads are logged as compact JSON, so the expected strings hold no spaces inside them.
// handleOpenURL logs nothing; the URL checks read its result.
struct Recorder : platform::ApplicationDelegate {
  std::vector<std::string> seen;
  bool didFinishLaunching(const nlohmann::json& options) override {
    seen.push_back("launch " + options.dump());
    return true;
  }
  void willResignActive() override { seen.push_back("resign"); }
  void didEnterBackground() override { seen.push_back("background"); }
  void willEnterForeground() override { seen.push_back("foreground"); }
  void didBecomeActive() override { seen.push_back("active"); }
  void willTerminate() override { seen.push_back("terminate"); }
  void didReceiveRemoteNotification(const nlohmann::json& p) override { seen.push_back("push " + p.dump()); }
  bool handleOpenURL(const std::string& url) override { return url == "wx://ok"; }
};

}  // namespace

TEST(ApplicationLifeCycle, EachMomentReachesTheDelegateOnceAndInOrder) {
  auto& app = platform::Application::shared();
  auto delegate = std::make_shared<Recorder>();
  app.setDelegate(delegate);
  // The observers hold this vector by reference; declared before the tokens, it is destroyed after
  // them.
  std::vector<std::string> posted;
  std::vector<platform::ObserverToken> tokens;
  for (const char* name : {platform::kApplicationWillResignActiveNotification, platform::kApplicationDidEnterBackgroundNotification,
                           platform::kApplicationWillEnterForegroundNotification, platform::kApplicationDidBecomeActiveNotification,
                           platform::kApplicationWillTerminateNotification}) {
    tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, [&posted, name](const auto&) { posted.emplace_back(name); }));
  }
  EXPECT_TRUE(app.launch({{"k", 1}}));
  EXPECT_EQ(app.applicationState(), platform::ApplicationState::Active);
  app.enterBackground();
  EXPECT_EQ(app.applicationState(), platform::ApplicationState::Background);
  app.enterBackground();  // already behind: nothing more
  app.receiveRemoteNotification({{"uri", "message"}});
  app.becomeActive();  // from behind: through the foreground first
  app.becomeActive();
  app.terminate();
  EXPECT_EQ(delegate->seen, (std::vector<std::string>{"launch {\"k\":1}", "active", "resign", "background",
                                                       R"(push {"uri":"message"})", "foreground", "active", "terminate"}));
  // Active is posted twice, after launch and on the return from behind; resign, background,
  // foreground and terminate once each. Launch and push have no observer here.
  EXPECT_EQ(posted.size(), 6u);
  EXPECT_TRUE(app.openURLFromOutside("wx://ok"));
  EXPECT_FALSE(app.openURLFromOutside("other://"));
  // The application object is shared, so the delegate is taken off again; without one, even the
  // URL it accepted is refused.
  app.setDelegate(nullptr);
  EXPECT_FALSE(app.openURLFromOutside("wx://ok"));
}
