/*
 * Checks that moving between screens reports page views, that a leaving screen takes its loading
 * indicator with it, and that events reach the analytics kit in the expected shape. The fixture
 * loads the PLLifeCycle hooks and shows a home screen in a navigation controller; its tests then
 * push, present and dismiss screens and look at the kit, the shared indicator or the stack. The
 * event test needs no screens.
 */
#include <gtest/gtest.h>

#include "account/MZTalkingDataManager.h"
#include "platform/kits/AnalyticsKit.h"
#include "service/MZAnalyticsServices.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "shell/PLLifeCycle.h"
#include "ui/MZProgressHUD.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZViewControllerLoader.h"

// The system's document menu, as the hooks look it up by name.
namespace platform {
class DocumentMenuViewController : public ViewController {};
}  // namespace platform

// The expected page views spell out these class names, so renaming a class changes the reports.
class MZHomeScreen : public platform::ViewController {};
class MZDetailScreen : public platform::ViewController {};

namespace {

using Pages = std::vector<std::string>;

// Page views are read from the kit instance keyed by kPages; the event test reads the default one.
std::vector<std::string> pageViews() {
  return platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->pageViews();
}

class PageTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded before the window shows the home screen, so that screen's first appearance is already
    // reported.
    PLLifeCycle::load();
    home = std::make_shared<MZHomeScreen>();
    navigation = platform::NavigationController::make(home);
    mztest::ui::showInWindow(navigation);
  }
  std::shared_ptr<MZHomeScreen> home;
  std::shared_ptr<platform::NavigationController> navigation;
};

// Home ends before detail begins. The alert over the detail screen adds no entry, neither for
// itself nor an end and begin for the screen below it, and the navigation controller never
// appears: five entries in all.
TEST_F(PageTrackingTest, ScreensReportTheirPageViewsAndContainersAndAlertsDoNot) {
  auto detail = std::make_shared<MZDetailScreen>();
  navigation->pushViewController(detail, false);
  auto alert = std::make_shared<platform::AlertController>("t", "m", platform::AlertController::Style::Alert);
  detail->presentViewController(alert, false);
  alert->dismissViewController(false);
  navigation->popViewController(false);
  EXPECT_EQ(pageViews(), (Pages{"begin:MZHomeScreen", "end:MZHomeScreen", "begin:MZDetailScreen", "end:MZDetailScreen",
                                "begin:MZHomeScreen"}));
}

TEST_F(PageTrackingTest, ALoadingIndicatorLeftInALeavingScreenIsHidden) {
  auto detail = std::make_shared<MZDetailScreen>();
  navigation->pushViewController(detail, false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(detail->view());
  ASSERT_TRUE(MZProgressHUD::shared()->isVisible());
  // The pop is animated and the clock is not advanced, so the check sees the state at the start of
  // the transition.
  navigation->popViewController(true);
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible()) << "hidden as the screen starts to leave";
}

// The first dismissal closes the menu and marks the screen, the second is swallowed and uses up
// the mark, and the third closes the screen itself: completions go 1, 1, 2.
TEST_F(PageTrackingTest, TheSecondDismissalAfterADocumentMenuIsDroppedOnce) {
  auto screen = std::make_shared<MZDetailScreen>();
  navigation->presentViewController(screen, false);
  screen->presentViewController(std::make_shared<platform::DocumentMenuViewController>(), false);
  int completions = 0;
  screen->dismissViewController(false, [&] { ++completions; });
  EXPECT_FALSE(screen->presentedViewController());
  EXPECT_TRUE(PLLifeCycle::ignoreSecondDismissForDocumentMenuVC(*screen));
  screen->dismissViewController(false, [&] { ++completions; });
  EXPECT_EQ(completions, 1) << "the dropped request's completion is not called";
  EXPECT_EQ(navigation->presentedViewController(), screen);
  screen->dismissViewController(false, [&] { ++completions; });
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(navigation->presentedViewController());
}

TEST(AnalyticsEvents, EventsCarryTheirParametersAsTheKitExpects) {
  MZTalkingDataManager::initTalkingData();
  MZTalkingDataManager::sendEvent("register_failure", std::nullopt);
  MZTalkingDataManager::sendOrderEventType("send_goods");
  MZTalkingDataManager::sendApnsEvent("order_notice", std::nullopt, true);
  auto kit = platform::AnalyticsKit::shared();
  EXPECT_EQ(kit->sessions().back(), std::make_pair(std::string("7AC04B1E62D83F0A5E17C9B24D6E0F38"), std::string("appstore")));
  EXPECT_TRUE(kit->exceptionReportsEnabled());
  using E = platform::AnalyticsKit::Event;
  // The whole list is compared, so order and number count too. A missing message is sent as an
  // empty string, and the true flag becomes the mode "Background".
  EXPECT_EQ(kit->events(), (std::vector<E>{{"register_failure", "", {{"msg", ""}}},
                                          {"order_process_success", "", {{"type", "send_goods"}}},
                                          {"receive_push_message", "", {{"type", "order_notice"}, {"msg", ""}, {"mode", "Background"}}}}));
}

}  // namespace
