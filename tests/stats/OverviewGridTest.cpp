/*
 * Taps through the overview's grid of six shortcuts and checks which screen each one opens, how
 * the items are laid out and how presses behave. A bare screen titled with its own key is
 * registered for each target, so the title on top of the stack tells which target was opened. The
 * stored user level decides whether the statistics item is allowed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "stats/MZOverviewGridView.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"

namespace {

// A screen that says which target made it.
class Made : public platform::ViewController {
 public:
  explicit Made(std::string name) { setTitle(std::move(name)); }
};

class OverviewGridTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    for (const auto& t : MZOverviewGridView::targets()) {
      const std::string name = std::string(t.storyboard) + "/" + t.identifier;
      platform::ScreenRegistry::shared().registerScreen(t.storyboard, t.identifier, [name] { return std::make_shared<Made>(name); });
    }
    showNavigationStack();
  }
  std::shared_ptr<MZOverviewGridView> grid() {
    // The grid gets nav to push its targets on, and each call lays another grid over the earlier
    // ones in the root view.
    auto view = MZOverviewGridView::initWithFrame(platform::Rect(0, 0, platform::Screen::main().bounds().width(), 228), nav);
    root->view()->addSubview(view);
    return view;
  }
  // The stored level: 0 customer service, 1 ordinary, 2 senior administrator.
  void setLevel(std::int64_t level) { platform::UserDefaults::standard().set("UserLevel", level); }
};

}  // namespace

TEST_F(OverviewGridTest, EveryItemOpensItsScreenAndStatisticsIsClosedToCustomerService) {
  const std::vector<std::string> captions = {"店铺管理", "商品管理", "订单管理", "收银台", "扫码验证", "数据统计"};
  for (std::int64_t level : {0, 1, 2}) {
    setLevel(level);
    auto view = grid();
    ASSERT_EQ(view->items().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      auto item = view->items()[i];
      EXPECT_EQ(item->enterText()->text(), captions[i]);
      ASSERT_TRUE(mztest::ui::tap(*item));
      settle();
      const auto& target = MZOverviewGridView::targets()[i];
      // Item 5 is statistics. Level 0 gets an alert instead of a push, and the stack must still be
      // at the root for the next level.
      if (i == 5 && level == 0) {
        auto alert = mztest::ui::visibleAlert();
        ASSERT_TRUE(alert) << level;
        EXPECT_EQ(alert->message, "暂无权限");
        ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));
        EXPECT_EQ(top(), root);
        continue;
      }
      EXPECT_EQ(top()->title(), std::string(target.storyboard) + "/" + target.identifier) << level << " " << i;
      nav->popViewController(false);
      settle();
    }
  }
}

TEST_F(OverviewGridTest, ItemsAreLaidOutByTheScreensHeightAndRowsStay104Apart) {
  struct Case {
    double height;
    double itemHeight;
  };
  // A 480 high screen has items 104 high, the taller ones 134; the second row starts at 104 either
  // way, so taller items overlap by 30.
  for (const auto& c : {Case{480, 104}, Case{568, 134}, Case{667, 134}}) {
    platform::Screen::main().setSize({375, c.height});
    auto view = grid();
    // At width 375 this is 124.75, and with a gap of 1 the third column starts at 0.5 + 2 * 125.75
    // = 252.
    const double w = 375 / 3.0 - 0.25;
    EXPECT_EQ(view->items()[0]->frame(), platform::Rect(0.5, 0, w, c.itemHeight)) << c.height;
    EXPECT_EQ(view->items()[2]->frame(), platform::Rect(0.5 + 2 * (w + 1), 0, w, c.itemHeight)) << c.height;
    EXPECT_EQ(view->items()[3]->frame(), platform::Rect(0.5, 104, w, c.itemHeight)) << c.height;
    // The second row lies on top: a touch at y 110 in the first column reaches the cashier.
    auto hit = view->hitTest({10, 110});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == view->items()[3] || hit->isDescendantOf(*view->items()[3])) << c.height;
    EXPECT_EQ(view->items()[0]->enterText()->frame(), platform::Rect(0, 84, w, 12));
  }
}

TEST_F(OverviewGridTest, APressDimsTheItemAndAReleaseOutsideSelectsNothing) {
  setLevel(1);
  auto view = grid();
  auto item = view->items()[1];
  // The control events are sent directly, so the press can end outside the item, which must
  // restore the alpha without opening anything.
  item->sendActions(platform::kTouchDown);
  EXPECT_EQ(item->enterText()->alpha(), GridInfoView::kPressedAlpha);
  item->sendActions(platform::kTouchUpOutside);
  EXPECT_EQ(item->enterText()->alpha(), 1);
  settle();
  EXPECT_EQ(top(), root);
  // Six items make 0 to 5 the valid range; both neighbours must be ignored.
  view->selectedGrid(6);  // out of range: nothing
  view->selectedGrid(-1);
  settle();
  EXPECT_EQ(top(), root);
}
