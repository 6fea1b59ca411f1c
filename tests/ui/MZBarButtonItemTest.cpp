/*
 * Checks the bar button items a screen puts into its navigation bar: text buttons wrapped as
 * custom views, and a back arrow that is a plain image item. Each is made with an action and a
 * target screen, and a tap hands that screen to the action. The item does not keep its target
 * alive, so a tap after the screen is gone does nothing.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZBarButtonItem.h"

using namespace platform;

namespace {

struct BarScreen : ViewController {
  int backs = 0;
  void back() { ++backs; }
};

// Gives null when the item has no custom view or one that is not a Button, so callers check before
// using it.
std::shared_ptr<Button> buttonOf(const MZBarButtonItem& item) {
  return std::dynamic_pointer_cast<Button>(item.customView());
}

}  // namespace

TEST(MZBarButtonItemTest, TextButtonsAreAsWideAsTheirTitleAndOffsetPerSide) {
  auto screen = std::make_shared<BarScreen>();
  struct Case {
    const char* name;
    std::shared_ptr<MZBarButtonItem> item;
    double width;
    EdgeInsets insets;
    Color colour;
  };
  const auto none = [](ViewController&) {};
  const std::vector<Case> cases{
      {"left, no colour",
       MZBarButtonItem::initLeftBarBtnWithSelector(none, "取消", std::nullopt, screen),
       32,
       {1, -2, -1, 2},
       Color::rgb255(80, 80, 80)},
      {"right, coloured",
       MZBarButtonItem::initRightBarBtnWithSelector(none, "完成编辑", Color::rgb255(255, 80, 80), screen),
       64,
       {0, 2, 0, -2},
       Color::rgb255(255, 80, 80)},
      {"right, Latin",
       MZBarButtonItem::initRightBarBtnWithSelector(none, "Save", std::nullopt, screen),
       32,
       {0, 2, 0, -2},
       Color::rgb255(80, 80, 80)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = buttonOf(*c.item);
    ASSERT_NE(button, nullptr);
    // In the 16 point font a Chinese character is 16 wide: two give 32, four give 64. "Save" also
    // comes to 32, so the width follows the measured text and not the character count.
    EXPECT_EQ(button->frame(), Rect(0, 0, c.width, 20));
    // Opposite edges cancel out, as in {1, -2, -1, 2}, so the title is shifted without being
    // squeezed.
    EXPECT_EQ(button->titleEdgeInsets(), c.insets);
    EXPECT_EQ(button->currentTitleColor(), c.colour);
    EXPECT_EQ(button->titleLabel()->font(), Font::system(16));
  }
}

TEST(MZBarButtonItemTest, ATapReachesTheTargetScreenOnlyWhileItLives) {
  auto screen = std::make_shared<BarScreen>();
  auto item = MZBarButtonItem::initLeftBarBtnWithSelector(MZBarButtonItem::action(&BarScreen::back), "返回",
                                                          std::nullopt, screen);
  screen->navigationItem().setLeftBarButtonItem(item);
  mztest::ui::showInWindow(NavigationController::make(screen));
  EXPECT_TRUE(mztest::ui::tap(*item));
  EXPECT_EQ(screen->backs, 1);

  // The temporary screen dies at the end of this statement, leaving the item with a target that no
  // longer exists.
  auto orphan = MZBarButtonItem::initRightBarBtnWithSelector([](ViewController&) { FAIL() << "reached a dead screen"; },
                                                             "好", std::nullopt, std::make_shared<BarScreen>());
  // The item is in no bar or window, so the action is sent to the button directly.
  buttonOf(*orphan)->sendActions(kTouchUpInside);
}

TEST(MZBarButtonItemTest, TheBackArrowIsABorderedImageItemPulledTowardsTheEdge) {
  auto screen = std::make_shared<BarScreen>();
  mztest::LogCapture log;  // the test bundle carries no arrow picture
  auto item = MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&BarScreen::back), screen);
  EXPECT_EQ(item->style(), BarButtonItem::Style::Bordered);
  EXPECT_EQ(item->imageInsets(), (EdgeInsets{0, -8, 0, 0}));
  EXPECT_TRUE(item->tap());
  EXPECT_EQ(screen->backs, 1);
}
