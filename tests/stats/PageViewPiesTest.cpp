/*
 * Checks the two pie charts of the page view screen, from the scripted replies through sorting and
 * shares to what a touch does. The shares of a pie choose its touch mode: 0 selects the touched
 * slice, 1 opens a list of the small slices when one of them is touched, and 2 opens the list of
 * all slices. Opening the screen or tapping a period button loads both pies, each with its own
 * request, so the replies are scripted beforehand. Touches count only after the drawing has ended,
 * which the tests reach by advancing the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/PieChartView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZPVFlowController.h"
#include "stats/MZPieSlices.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"

namespace {

using nlohmann::json;
using platform::PieChartView;
const std::string kPagePath = "/gw/oauthentry/" + std::string(MZStatisticService::kFlowPage.path);
const std::string kSourcePath = "/gw/oauthentry/" + std::string(MZStatisticService::kFlowSource.path);

// The list is sent as JSON text inside the JSON reply, hence dump(), and the values are text too.
// Each name is built from its value, so 50 becomes "页50" and a slice can still be recognised after
// sorting.
json pies(const std::vector<int>& values) {
  json list = json::array();
  for (std::size_t i = 0; i < values.size(); ++i) {
    list.push_back({{"type", std::to_string(i)}, {"name", "页" + std::to_string(values[i])}, {"value", std::to_string(values[i])}});
  }
  return {{"response", {{"type_list", list.dump()}}}};
}

// Gives a point well within slice i: halfway between the hole and the rim, at the middle of the
// slice's angles. Slice angles count from the pie's own startAngle, so that is added first. The
// index must be below the number of slices, as it is not checked here.
platform::Point inside(const PieChartView& pie, std::size_t i) {
  const auto& s = pie.slices()[i];
  const double a = pie.startAngle + (s.startAngle + s.endAngle) / 2;
  const double r = (pie.holeRadius() + pie.pieRadius()) / 2;
  return {pie.pieCenter().x + r * std::cos(a), pie.pieCenter().y + r * std::sin(a)};
}

std::vector<MZPieItemData> slices(const std::vector<double>& percents) {
  std::vector<MZPieItemData> out;
  for (double p : percents) {
    MZPieItemData s;
    s.percent = p;
    out.push_back(s);
  }
  return out;
}

class PageViewPiesTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    // The callback captures this fixture, so toasts land in its toastTexts.
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    MZStatisticsScreens::registerScreens();
    showNavigationStack();
  }
  // The screen is made by name through the registry, which needs registerScreens() from SetUp.
  // Both pies are already filled when this returns, so a test scripts the two replies before
  // calling it.
  std::shared_ptr<MZPVFlowController> open() {
    auto made = platform::ScreenRegistry::shared().instantiate("Statistics", "pvflow");
    EXPECT_TRUE(made);
    auto screen = std::dynamic_pointer_cast<MZPVFlowController>(*made);
    push(screen);
    return screen;
  }
  // The drawing, then the default selection 0.1 s later.
  static void drawn() {
    // The first step passes the end of the drawing by 0.05 s, and the second covers the 0.1 s
    // until the selection.
    mztest::ui::advance(PieChartView::kAnimationDuration + 0.05);
    mztest::ui::advance(0.1);
  }
  std::vector<std::string> toastTexts;
};

}  // namespace

TEST(PageViewPieModes, TheTouchModeFollowsTheShares) {
  struct Case {
    std::vector<double> percents;
    int mode;
  };
  // In these rows a largest share of 0.95 or more gives 2, even beside several small slices as in
  // {0.96, 0.02, 0.01, 0.01}. Two slices of 0.01 give 1, but a single small one of 0.02 or 0.03
  // leaves the mode at 0, as does an empty list.
  const Case cases[] = {
      {{0.5, 0.3, 0.2}, 0},          {{0.95, 0.05}, 2},       {{0.96, 0.02, 0.01, 0.01}, 2},
      {{0.8, 0.18, 0.01, 0.01}, 1},  {{0.9, 0.1}, 0},         {{0.97, 0.03}, 2},
      {{0.5, 0.47, 0.03}, 0},        {{0.6, 0.38, 0.02}, 0},  {{}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MZPieSlices::touchMode(slices(c.percents)), c.mode) << c.percents.size() << " slices";
  }
  std::vector<MZPieItemData> equal(3);
  equal[0].value = 4;
  equal[1].value = 9;
  equal[2].value = 9;
  EXPECT_EQ(MZPieSlices::largest(equal), 1u) << "the first of the largest";
  // An empty list gives 0 as well, so the result is a usable index only when there are slices.
  EXPECT_EQ(MZPieSlices::largest({}), 0u);
}

TEST_F(PageViewPiesTest, PiesAreSizedByTheScreenWidth) {
  struct Case {
    double width, side, origin;
  };
  http->on("POST", kPagePath).json(pies({})).once();
  http->on("POST", kSourcePath).json(pies({})).once();
  // The pie is centred, so the side and twice the origin add up to the width: 258 + 2 * 31 = 320,
  // 279 + 2 * 48 = 375 and 258 + 2 * 78 = 414. The side does not simply grow with the screen, and
  // the top lies 5 below the origin's number.
  for (const auto& c : {Case{320, 258, 31}, Case{375, 279, 48}, Case{414, 258, 78}}) {
    platform::Screen::main().setSize({c.width, 736});
    auto screen = std::make_shared<MZPVFlowController>();
    screen->view();
    settle();
    EXPECT_EQ(screen->pageFlowPieChart->frame(), platform::Rect(c.origin, c.origin + 5, c.side, c.side)) << c.width;
  }
}

TEST_F(PageViewPiesTest, SlicesSortSelectTheLargestAndShowTheTouchedOne) {
  // The page values add up to 100 and arrive unsorted. After sorting by size they are 50, 30 and
  // 20 with shares 0.5, 0.3 and 0.2, so index 0 is the largest and index 2 the smallest.
  http->on("POST", kPagePath).json(pies({20, 50, 30})).once();
  http->on("POST", kSourcePath).json(pies({95, 5})).once();
  auto screen = open();
  EXPECT_EQ(screen->title(), "流量扇形图");
  auto& page = *screen->pageFlowPieChart;
  ASSERT_EQ(screen->pageFlowSlices.size(), 3u);
  EXPECT_EQ(screen->pageFlowSlices[0].name, "页50");
  EXPECT_FLOAT_EQ(static_cast<float>(screen->pageFlowSlices[2].percent), 0.2f);
  EXPECT_EQ(screen->pageFlowSlices[1].color, MZStatisticBaseController::colorForSlice(1, 3));
  // The centre already shows the largest slice while the pie is still being drawn; the selection
  // itself follows later.
  EXPECT_EQ(screen->centreTexts(page), (std::vector<std::string>{"页50", "50.0%", "PV: 50", ""}));
  EXPECT_FALSE(page.isUserInteractionEnabled()) << "no touches while drawing";
  drawn();
  EXPECT_EQ(page.selectedIndex(), 0u);
  EXPECT_TRUE(page.isUserInteractionEnabled());
  page.touch(inside(page, 2));
  EXPECT_EQ(screen->centreTexts(page), (std::vector<std::string>{"页20", "20.0%", "PV: 20", ""}));
  EXPECT_EQ(page.selectedIndex(), 2u);

  // 95 and 5: the hint, and any touch opens the list of all slices.
  auto& visit = *screen->visitFlowPieChart;
  // 95 of 95 + 5 is a share of 0.95, which is just enough for mode 2.
  EXPECT_EQ(screen->visitChartAction, 2);
  EXPECT_EQ(screen->centreTexts(visit)[3], "点击色块\n查看数据");
  // The drawing has ended by now, yet this mode makes no default selection, and the touch below
  // does not make one either.
  EXPECT_FALSE(visit.selectedIndex());
  visit.touch(inside(visit, 0));
  ASSERT_TRUE(screen->listController);
  EXPECT_EQ(screen->listController->pieTitle, "访问来源PV");
  EXPECT_TRUE(screen->listController->isAll);
  EXPECT_EQ(screen->listController->pieItemsArray.size(), 2u);
  EXPECT_FALSE(visit.selectedIndex());
  screen->listController->dismiss();
}

TEST_F(PageViewPiesTest, SmallSlicesOpenTheMoreListAndEmptyOrZeroPiesTakeNoTouches) {
  // The shares are 0.8, 0.18, 0.01 and 0.01, which is mode 1. Touching either of the last two
  // opens a list holding just those two, while the 18 % slice can still be selected directly.
  http->on("POST", kPagePath).json(pies({80, 18, 1, 1})).once();
  http->on("POST", kSourcePath).json(pies({})).once();
  auto screen = open();
  drawn();
  auto& page = *screen->pageFlowPieChart;
  EXPECT_EQ(screen->pageChartAction, 1);
  page.touch(inside(page, 3));
  ASSERT_TRUE(screen->listController);
  EXPECT_EQ(screen->listController->pieTitle, "更多");
  EXPECT_FALSE(screen->listController->isAll);
  EXPECT_EQ(screen->listController->pieItemsArray.size(), 2u);
  EXPECT_NE(page.selectedIndex(), std::optional<std::size_t>(3)) << "the small slice is not selected";
  screen->listController->dismiss();
  page.touch(inside(page, 1));
  EXPECT_EQ(page.selectedIndex(), 1u);
  EXPECT_EQ(screen->centreTexts(page)[1], "18.0%");

  auto& visit = *screen->visitFlowPieChart;
  EXPECT_TRUE(visit.isPlaceholderShown());
  EXPECT_EQ(screen->centreTexts(visit)[3], "暂无数据");
  EXPECT_FALSE(visit.isUserInteractionEnabled());

  // Values adding up to 0 after a drawing: the no-data state, no stale slices to touch.
  http->on("POST", kPagePath).json(pies({0, 0})).once();
  http->on("POST", kSourcePath).json(pies({0})).once();
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));
  settle();
  // With a total of 0 there are no shares to work out, so the slices are dropped altogether and do
  // not stay as two empty ones. The chart's own slices and the count the screen reports have to
  // agree with that.
  EXPECT_TRUE(screen->pageFlowSlices.empty());
  EXPECT_TRUE(page.slices().empty());
  EXPECT_FALSE(page.isUserInteractionEnabled());
  EXPECT_EQ(screen->centreTexts(page)[3], "暂无数据");
  EXPECT_EQ(screen->numberOfSlicesInPieChart(page), 0u);
}

TEST_F(PageViewPiesTest, EachPieTakesOnlyAnswersOfTheChosenPeriodAndFailuresToast) {
  http->on("POST", kPagePath).json(pies({1, 2})).once();
  http->on("POST", kSourcePath).json(pies({3, 4})).once();
  auto screen = open();
  // Stubs are used up in order: the month's requests take the held replies and the quarter's take
  // the next two. The buttons must therefore be tapped in that order.
  http->on("POST", kPagePath).json(pies({70, 30})).hold().once();
  http->on("POST", kSourcePath).json(pies({60, 40})).hold().once();
  http->on("POST", kPagePath).json(pies({5, 5, 90})).once();
  http->on("POST", kSourcePath).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));
  EXPECT_TRUE(mztest::ui::tap(*screen->quarterButton));
  settle();
  EXPECT_EQ(screen->pageFlowSlices.size(), 3u);
  EXPECT_EQ(toastTexts, (std::vector<std::string>{"稍后再试"}));
  // The failed pie is emptied and does not go on showing the week's slices under the quarter. The
  // other pie is unaffected, as each one handles its own answer.
  EXPECT_TRUE(screen->visitFlowSlices.empty());
  EXPECT_TRUE(screen->visitFlowPieChart->isPlaceholderShown());
  // The month's replies arrive while the quarter is chosen. Had they been taken, the page pie
  // would drop from three slices to two and the visit pie would no longer be empty.
  http->releaseHeld();
  settle();
  EXPECT_EQ(screen->pageFlowSlices.size(), 3u) << "the month's late answers are dropped";
  EXPECT_TRUE(screen->visitFlowSlices.empty());
  EXPECT_TRUE(screen->quarterButton->isSelected());
  // The week again: both pies from the store.
  EXPECT_TRUE(mztest::ui::tap(*screen->weekButton));
  // No reply is scripted and nothing settles after the tap, so the stored slices must be in place
  // at once. They are the values of the first load, 1 and 2 for pages and 3 and 4 for sources,
  // with the larger one first.
  EXPECT_EQ(screen->pageFlowSlices.size(), 2u);
  EXPECT_EQ(screen->visitFlowSlices.size(), 2u);
  EXPECT_EQ(screen->visitFlowSlices[0].name, "页4");
  ASSERT_TRUE(screen->navigationItem().rightBarButtonItem()) << "the help button";
}
