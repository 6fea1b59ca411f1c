/*
 * Tests what the guide controller does when it appears: with a token and a usable shop in the
 * shared session it presents the screen registered as "main_nav", otherwise it stays and offers
 * sign-in and registration. The fixture scripts a splash without an advertisement and registers an
 * empty MainInterface, so that a test can tell by type what was opened. It also keeps a snapshot
 * view, which the controller must take off the window whether or not the main interface opens.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "shell/MZGuideViewController.h"
#include "tests/shell/ShellCalls.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/ScriptedTransport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

struct MainInterface : platform::ViewController {};

class GuideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::noAdvertisement(*http);
    platform::ScreenRegistry::shared().registerScreen("Tabbar", "main_nav",
                                                      [] { return std::make_shared<MainInterface>(); });
    guide = std::make_shared<MZGuideViewController>();
    snapshot = std::make_shared<platform::ImageView>();
    // The tests never hand the snapshot to the guide, so this tag is what it can be found by.
    snapshot->setTag(998866);
  }
  // Sets both halves of a session, the token and a shop with this id. The id -1 serves below as a
  // shop that cannot be used.
  void signInWithShop(std::int64_t teamId) {
    auto session = MZKeyChainController::sharedInstance();
    session->setToken("tok");
    MZKeyChainController::putTeamWithName("店铺", teamId, 1);
  }
  bool snapshotShown() const { return snapshot->superview() != nullptr; }

  mztest::ScriptedHttp http;
  std::shared_ptr<MZGuideViewController> guide;
  std::shared_ptr<platform::ImageView> snapshot;
};

TEST_F(GuideTest, AValidSessionOpensTheMainInterfaceAndTakesTheSnapshotAway) {
  signInWithShop(7);
  mztest::ui::showInWindow(guide);
  mztest::ui::advance(1);
  auto main = guide->presentedViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<MainInterface>(main));

  // A shop switch: the snapshot lies over the window until the new main interface is up.
  mztest::ui::keyWindow()->addSubview(snapshot);
  guide->dismissViewController(false);  // the guide screen appears again
  EXPECT_TRUE(std::dynamic_pointer_cast<MainInterface>(guide->presentedViewController()));
  // main still holds the first interface, so the new one cannot have the same address by chance
  // and the comparison proves that a second was made.
  EXPECT_NE(guide->presentedViewController(), main);
  EXPECT_FALSE(snapshotShown());
}

TEST_F(GuideTest, WithoutAValidSessionNothingOpensAndTheSnapshotGoes) {
  struct Case {
    const char* name;
    std::function<void()> session;
  };
  // "signed out" has to be the first row: the later ones set a token on the shared controller, and
  // the loop itself does not sign out.
  const std::vector<Case> cases = {
      {"signed out", [] {}},
      {"no shop", [] { MZKeyChainController::sharedInstance()->setToken("tok"); }},
      {"unusable shop", [this] { signInWithShop(-1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.session();
    // A shop the gateway no longer offers was chosen.
    MZKeyChainController::sharedInstance()->shopSwitched({-1, "店铺"});
    // Replaces the guide from SetUp, so a row does not start from what an earlier guide has
    // already done.
    guide = std::make_shared<MZGuideViewController>();
    mztest::ui::showInWindow(guide);
    mztest::ui::keyWindow()->addSubview(snapshot);
    // Called directly because the snapshot was added after the guide had appeared.
    guide->checkCredentials();
    EXPECT_FALSE(guide->presentedViewController());
    // shopSwitched above recorded a choice; the check must drop it along with the snapshot.
    EXPECT_FALSE(MZKeyChainController::sharedInstance()->hasChosenShop());
    EXPECT_FALSE(snapshotShown());
  }
}

TEST_F(GuideTest, SignedOutTheGuideOffersSignInAndRegistrationOnItsStack) {
  struct Signin : platform::ViewController {};
  struct Registration : platform::ViewController {};
  auto& registry = platform::ScreenRegistry::shared();
  // Registered under the names the guide opens, with types local to this test so that each row can
  // tell which screen came up.
  registry.registerScreen("Signin", "MZSigninViewController", [] { return std::make_shared<Signin>(); });
  registry.registerScreen("Signin", "MZRegisterPhoneViewController", [] { return std::make_shared<Registration>(); });
  MZTalkingDataManager::initTalkingData();
  auto nav = platform::NavigationController::make(guide);
  mztest::ui::showInWindow(nav);
  mztest::ui::advance(2);
  ASSERT_FALSE(guide->splashViewController()) << "the splash has ended";
  EXPECT_TRUE(nav->isNavigationBarHidden());

  struct Case {
    const char* button;
    std::function<bool(const std::shared_ptr<platform::ViewController>&)> opened;
    // A running total, because the events are not cleared between rows: 0 after sign-in, then 1
    // after registration.
    std::size_t registerClicks;
  };
  const std::vector<Case> cases = {
      {"登录", [](const auto& top) { return std::dynamic_pointer_cast<Signin>(top) != nullptr; }, 0},
      {"注册", [](const auto& top) { return std::dynamic_pointer_cast<Registration>(top) != nullptr; }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(mztest::ui::tapButton(c.button, guide->view()));
    mztest::ui::advance(1);
    EXPECT_TRUE(c.opened(nav->topViewController()));
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "the screen opened has its back button";
    std::size_t clicks = 0;
    for (const auto& e : platform::AnalyticsKit::shared()->events()) clicks += e.name == "register_click";
    EXPECT_EQ(clicks, c.registerClicks);
    // Returns to the guide so that the next row finds its button, and checks that the bar is
    // hidden again.
    ASSERT_TRUE(mztest::ui::tapBack(*nav));
    mztest::ui::advance(1);
    EXPECT_EQ(nav->topViewController(), guide);
    EXPECT_TRUE(nav->isNavigationBarHidden());
  }
}

}  // namespace
