#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZCategoryController.h"

using namespace platform;

namespace {

struct Host : ListCategoryProtocol {
  std::vector<std::string> events;
  void didSelectCategory(const std::string& c) override { events.push_back("select " + c); }
  void cancelChoise() override { events.push_back("cancel"); }
};

// Counts the rows the table asks for, to see which rows a tap reloads.
class CountingChooser : public MZCategoryController {
 public:
  using MZCategoryController::MZCategoryController;
  std::vector<long> asked;
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    asked.push_back(ip.row);
    return MZCategoryController::cellForRow(t, ip);
  }
};

struct ChooserFixture : ::testing::Test {
  std::shared_ptr<Host> host = std::make_shared<Host>();
  std::shared_ptr<CountingChooser> chooser;
  void open(std::vector<std::string> titles, std::string selected) {
    chooser = std::make_shared<CountingChooser>(std::move(titles), host);
    chooser->setSelectedCategory(std::move(selected));
    mztest::ui::showInWindow(chooser);
    chooser->categoryTableView()->layoutIfNeeded();
    chooser->asked.clear();
  }
  std::shared_ptr<Label> rowLabel(long row) {
    auto cell = chooser->categoryTableView()->cellForRow({0, row});
    return cell ? std::dynamic_pointer_cast<Label>(cell->viewWithTag(MZCategoryController::kTitleLabelTag)) : nullptr;
  }
};

}  // namespace

TEST_F(ChooserFixture, TheListIsFortyEightPointsARowUncappedAndMarksTheCurrentTitle) {
  for (std::size_t n : {0u, 4u, 20u}) {
    SCOPED_TRACE(n);
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < n; ++i) titles.push_back("类目" + std::to_string(i));
    open(titles, n ? "类目1" : "");
    EXPECT_FLOAT_EQ(chooser->getTableViewHeight(), 48.0f * n);
    EXPECT_EQ(chooser->maxTableHeight(), static_cast<std::int32_t>(48 * n));
    // The view starts below the bar (layBelowBar); the list and the dimmed screen start at its top.
    EXPECT_EQ(chooser->categoryTableView()->frame(), Rect(0, 0, 320, 48.0 * n));
    EXPECT_EQ(chooser->containerView()->frame(), Rect(0, 0, 320, 48.0 * n));
    EXPECT_EQ(chooser->bgView()->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(chooser->bgView()->backgroundColor(), Color::black().withAlpha(0.3));
  }
  open({"全部", "待付款", "待发货", "已完成"}, "待付款");
  EXPECT_EQ(rowLabel(1)->text(), "待付款");
  EXPECT_EQ(rowLabel(1)->textColor(), Color::rgb255(255, 80, 80));
  EXPECT_EQ(rowLabel(0)->textColor(), Color::rgb255(102, 102, 102));
  EXPECT_EQ(rowLabel(0)->frame(), Rect(0, 0, 320, 48));
}

TEST_F(ChooserFixture, ARowTapMovesTheMarkReloadingOnlyTheRowsThatChange) {
  struct Case {
    const char* name;
    std::string selected;
    long tapped;
    std::vector<long> reloaded;
  };
  const std::vector<Case> cases = {
      {"from a listed title", "待付款", 3, {1, 3}},
      {"the marked title again", "待付款", 1, {}},
      {"nothing marked", "", 2, {2}},
      {"a title not in the list", "退款中", 0, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->events.clear();
    open({"全部", "待付款", "待发货", "已完成"}, c.selected);
    EXPECT_TRUE(mztest::ui::selectRow(*chooser->categoryTableView(), {0, c.tapped}));
    auto asked = chooser->asked;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, c.reloaded);
    const std::string title = chooser->categoryArray()[static_cast<std::size_t>(c.tapped)];
    EXPECT_EQ(host->events, std::vector<std::string>{"select " + title});
    EXPECT_EQ(rowLabel(c.tapped)->textColor(), Color::rgb255(255, 80, 80));
    EXPECT_FALSE(chooser->categoryTableView()->indexPathForSelectedRow()) << "deselected at once";
  }
}

TEST_F(ChooserFixture, OnlyTapsOutsideTheListCancel) {
  open({"全部", "待付款"}, "全部");
  auto tap = chooser->tapGesture();
  auto root = chooser->view();
  EXPECT_FALSE(tap->cancelsTouchesInView());
  // On the dimmed area, and on the view itself below the list (the bar above is no part of it).
  EXPECT_TRUE(tap->perform({160, 300}, chooser->bgView()));
  EXPECT_TRUE(tap->perform({160, 200}, root));
  EXPECT_EQ(host->events, (std::vector<std::string>{"cancel", "cancel"}));
  host->events.clear();
  // On a row's label, and on a button anywhere.
  EXPECT_FALSE(tap->perform({160, 70}, rowLabel(0)));
  EXPECT_FALSE(tap->perform({160, 300}, std::make_shared<Button>()));
  EXPECT_TRUE(host->events.empty());
  // The table itself takes the tap (its empty area).
  EXPECT_TRUE(tap->perform({160, 70}, chooser->categoryTableView()));
  EXPECT_EQ(host->events, std::vector<std::string>{"cancel"});
}

// Laid over a screen, the list leaves the navigation bar to its own buttons: a finger on the bar
// meets the bar's button, one below it the dimmed screen that closes the list.
TEST(CategoryChooserPlacementTest, TheListLiesBelowTheBarAndLeavesTheBarsButtonsInReach) {
  auto host = std::make_shared<Host>();
  auto screen = std::make_shared<ViewController>();
  mztest::ui::showInWindow(screen);
  auto titleButton = std::make_shared<Button>(ButtonType::Custom, Rect(100, 20, 120, 44));
  screen->view()->addSubview(titleButton);
  auto chooser = MZCategoryController::init({"营收统计", "订单统计"}, host);
  chooser->layBelowBar(*screen->view());
  EXPECT_EQ(chooser->view()->frame(), Rect(0, 64, 320, 568 - 64));
  EXPECT_EQ(screen->view()->hitTest({160, 42}), titleButton);
  const auto below = screen->view()->hitTest({160, 400});
  ASSERT_TRUE(below);
  EXPECT_TRUE(below == chooser->view() || below->isDescendantOf(*chooser->view()));
}
