/*
 * Tests the guide laid over the home screen once per app version. sharedInstance() gives a view
 * only while the user defaults hold no flag for the current version; show() puts that view on the
 * key window and writes the flag, and dismissing takes it off again.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/MZHomeGuideView.h"
#include "shell/MZPageControl.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace ui = mztest::ui;
using nlohmann::json;

namespace {

struct HomeGuide : ::testing::Test {
  // show() adds the guide to the key window, so a window must be up first.
  void SetUp() override { ui::showInWindow(std::make_shared<platform::ViewController>()); }
  static json flag() { return platform::UserDefaults::standard().object(MZHomeGuideView::kShownKey); }
  static std::string version() { return platform::Bundle::main().shortVersion; }
};

}  // namespace

TEST_F(HomeGuide, ShowsOncePerVersionAndKeepsOnlyTheCurrentVersionsFlag) {
  platform::UserDefaults::standard().set(MZHomeGuideView::kShownKey, json{{"0.9", "1"}});
  auto guide = MZHomeGuideView::sharedInstance();
  ASSERT_TRUE(guide) << "shown for an older version only";
  guide->show();
  EXPECT_EQ(guide->superview(), ui::keyWindow());
  EXPECT_EQ(flag(), (json{{version(), "1"}}));

  EXPECT_FALSE(MZHomeGuideView::sharedInstance());
  guide->homeNewUserGuideViewDismissAction();
  // This instance was obtained before the flag was written, so show() has to check the flag
  // itself.
  guide->show();
  EXPECT_FALSE(guide->superview()) << "a second show finds the flag";
}

TEST_F(HomeGuide, TheEnterButtonShowsOnlyOnTheFifthPageAndTheDotsFollowThePage) {
  // On this width a page is 295 points wide, which the offsets below rely on. The size belongs to
  // the shared screen and is put back at the end.
  platform::Screen::main().setSize({375, 667});
  auto guide = MZHomeGuideView::sharedInstance();
  ASSERT_TRUE(guide);
  guide->show();
  auto enter = guide->viewWithTag(MZHomeGuideView::kEnterTag);
  auto dots = std::dynamic_pointer_cast<MZPageControl>(guide->viewWithTag(MZHomeGuideView::kPageControlTag));
  ASSERT_TRUE(enter && dots);
  EXPECT_EQ(dots->numberOfPages(), 5);
  EXPECT_EQ(guide->pager()->contentSize().width, 5 * 295.0);
  EXPECT_TRUE(enter->isHidden());
  EXPECT_TRUE(ui::findByText(guide, "虚拟商品全流程操作"));

  struct Step {
    double page;
    bool enterShown;
  };
  // Index 4 is the fifth page. Page 1 between the two visits shows that the button goes away again
  // and the dots return.
  for (const auto& step : {Step{4, true}, Step{1, false}, Step{4, true}}) {
    SCOPED_TRACE(step.page);
    guide->pager()->drag({step.page * 295, 0});
    EXPECT_EQ(dots->currentPage(), static_cast<long>(step.page));
    EXPECT_EQ(enter->isHidden(), !step.enterShown);
    EXPECT_EQ(dots->isHidden(), step.enterShown);
    const auto& current = *dots->dots()[static_cast<std::size_t>(step.page)];
    EXPECT_EQ(current.alpha(), 1);
    EXPECT_EQ(current.frame().size.width, 8);
    EXPECT_EQ(dots->dots()[0]->alpha(), step.page == 0 ? 1 : 0.7);
  }
  ASSERT_TRUE(ui::tap(static_cast<platform::Control&>(*enter)));
  EXPECT_FALSE(guide->superview());
  EXPECT_FALSE(MZHomeGuideView::sharedInstance());
  platform::Screen::main().setSize({320, 568});
}
