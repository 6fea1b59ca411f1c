/*
 * Checks the strip of list buttons above the goods lists: its widths, its marked button with the
 * underline, and the pull-down of groups behind its last button. Each test works on one strip in a
 * 320 point wide window. Taps on list buttons end up as indexes in a vector, and taps on the group
 * button are counted and then toggle the pull-down. Because the closing animation runs on the test
 * clock, a test has to advance that clock before the pull-down is gone.
 */
#include <gtest/gtest.h>

#include "goods/lists/screens/MZProductToolView.h"
#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"
#include "tests/goods/lists/screens/GoodsScreensTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using goodstest::group;
using platform::Rect;
namespace ui = mztest::ui;

platform::Color hex(const char* text) { return MZColorManager::getColorFromColorString(text); }

// Showing the pull-down takes a receiver for its choices. The tests here only open and close it,
// so the answers are ignored.
struct Host : ChooseTagProtocol {
  void didChooseTag(const MZTagModel&) override {}
  void didEditTag(const MZTagModel&) override {}
  void didDeleteTag(const MZTagModel&) override {}
  void cancelChoise() override {}
};

class ToolStrip : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    screen = std::make_shared<platform::ViewController>();
    window = ui::showInWindow(screen);
    // The group block uses the strip member, which is assigned only when make returns. That works
    // because the block first runs on a tap, later than SetUp.
    strip = MZProductToolView::make(
        Rect(0, 44, 320, 36), {"出售中", "已售罄", "仓库中"}, [this](long i) { lists.push_back(i); }, "全部分组",
        [this](platform::Button&) {
          ++groupTaps;
          // Called on each tap, also when the pull-down is already open: the strip itself decides
          // whether the call opens or closes it.
          strip->showTagView({group(1, "最新", 2), group(100, "A")}, false, std::nullopt, screen, host, 0);
        });
    screen->view()->addSubview(strip);
  }
  std::string groupPicture() const { return strip->speicialButton()->currentImage()->name(); }

  std::shared_ptr<platform::ViewController> screen;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<Host> host = std::make_shared<Host>();
  std::shared_ptr<MZProductToolView> strip;
  std::vector<long> lists;
  int groupTaps = 0;
};

// On a 320 point screen three list buttons of 71.11 take 213.33. The group button starts 2 points
// further, at 215.33, and ends at 318, 2 points before the edge.
TEST_F(ToolStrip, WidthsFollowTheScreen) {
  EXPECT_NEAR(strip->buttonWidth(), 71.11, 0.01);
  EXPECT_NEAR(strip->speicialButton()->frame().origin.x, 215.33, 0.01);
  EXPECT_NEAR(strip->speicialButton()->frame().width(), 102.67, 0.01);
  ASSERT_TRUE(ui::findByTag(strip, 3));  // the separator after three buttons
  // A quarter of a button in from the first button's left edge.
  EXPECT_NEAR(strip->scrollSeperateView()->frame().origin.x, strip->buttonWidth() / 4, 1e-9);

  // The frame is only 200 wide, yet each button gets 320 / 3: the width comes from the screen and
  // not from the frame. Without a group title there is no separator either.
  auto plain = MZProductToolView::make(Rect(0, 0, 200, 36), {"a", "b", "c"}, nullptr);
  EXPECT_NEAR(plain->buttonWidth(), 320.0 / 3, 1e-9);
  EXPECT_EQ(ui::findByTag(plain, 3), nullptr);
  EXPECT_NEAR(plain->scrollSeperateView()->frame().origin.x, plain->buttonWidth() / 4, 1e-9);
}

TEST_F(ToolStrip, ListButtonsMarkAndMoveTheUnderline) {
  ASSERT_TRUE(ui::tapButton("仓库中", strip));
  EXPECT_EQ(lists, std::vector<long>{2});
  EXPECT_EQ(strip->listButton(2)->currentTitleColor(), hex("#FF5050"));
  EXPECT_EQ(strip->listButton(0)->currentTitleColor(), hex("#555555"));
  EXPECT_EQ(strip->speicialButton()->currentTitleColor(), hex("#555555"));
  const double w = strip->buttonWidth();
  // With w = 71.11 the underline starts at 142.22 + 17.78 = 160 and is 35.56 wide, centred under
  // the third button. Its top at 34 plus its height of 2 meets the strip's height of 36.
  EXPECT_EQ(strip->scrollSeperateView()->frame(), Rect(w * 2 + w / 4, 34, w / 2, 2));

  strip->setCurrentIndex(1);
  EXPECT_EQ(lists.size(), 1u);  // no block
  EXPECT_EQ(strip->listButton(1)->currentTitleColor(), hex("#FF5050"));
  EXPECT_EQ(strip->scrollSeperateView()->frame().origin.x, w + w / 4);

  // While editing, a tap on a list button still lands but neither reports an index nor moves the
  // mark.
  strip->isEditing = true;
  ASSERT_TRUE(ui::tapButton("出售中", strip));
  EXPECT_EQ(lists.size(), 1u);
  EXPECT_EQ(strip->listButton(0)->currentTitleColor(), hex("#555555"));
  ASSERT_TRUE(ui::tap(*strip->speicialButton()));  // the group button still reacts
  EXPECT_EQ(groupTaps, 1);
}

TEST_F(ToolStrip, GroupButtonOpensAndClosesThePullDown) {
  EXPECT_EQ(groupPicture(), MZProductToolView::kPullDownPicture);
  ASSERT_TRUE(ui::tap(*strip->speicialButton()));
  auto pullDown = strip->tagController();
  ASSERT_TRUE(pullDown);
  EXPECT_EQ(groupPicture(), MZProductToolView::kPushPicture);
  // The pull-down starts where the strip ends, 44 + 36 = 80, and fills the remaining 488 points of
  // the screen.
  EXPECT_EQ(pullDown->view()->frame(), Rect(0, 80, 320, 568 - 80));
  // Two groups in rows of 44 and 16 points extra make 104, which is also where the dimmed area
  // begins.
  EXPECT_EQ(pullDown->tagsTableView->frame().height(), 44 * 2 + 16);
  EXPECT_DOUBLE_EQ(pullDown->bgView->alpha(), 0.4);
  // The dimmed area lies under the list, where a tap reaches it, down to where it always ended.
  EXPECT_EQ(pullDown->bgView->frame(), Rect(0, 44 * 2 + 16, 320, 548 - 80 - 44 - (44 * 2 + 16)));

  ASSERT_TRUE(ui::tap(*strip->speicialButton()));  // second tap: closes, animated
  // Picture and list height change at once, but the controller stays until kMove has passed. The
  // test keeps its own pointer, so the view can still be checked after the strip lets go of it.
  EXPECT_EQ(groupPicture(), MZProductToolView::kPullDownPicture);
  EXPECT_EQ(pullDown->tagsTableView->frame().height(), 0);
  ui::advance(MZProductToolView::kMove);
  EXPECT_EQ(strip->tagController(), nullptr);
  EXPECT_EQ(pullDown->view()->superview(), nullptr);

  ASSERT_TRUE(ui::tap(*strip->speicialButton()));
  ASSERT_TRUE(strip->tagController());
  // No clock is advanced here: changing the list drops the pull-down without the animation.
  ASSERT_TRUE(ui::tapButton("已售罄", strip));  // closes at once before the list changes
  EXPECT_EQ(strip->tagController(), nullptr);
  EXPECT_EQ(groupPicture(), MZProductToolView::kPullDownPicture);
  EXPECT_EQ(lists, std::vector<long>{1});
}

}  // namespace
