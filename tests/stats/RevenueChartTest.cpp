/*
 * Tests the revenue chart screen inside the container that shows it: the points drawn, the three
 * figures, the tooltip and the choice of period. open() builds the container for the revenue
 * category and pushes it, which loads the week; a tap on a period button then loads the month or
 * the quarter, from the store when it has been fetched before. The chart remembers whether it was
 * drawn and whether it was empty, so the result of a load depends on the loads before it. Replies
 * are queued in the order they will be asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZRevenueController.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"

namespace {

using nlohmann::json;
const std::string kFund = "/gw/oauthentry/" + std::string(MZStatisticService::kFundDetail.path);

std::string day(int year, int month, int d) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, d);
  return text;
}

// n points a week apart from 2016-02-23 (a week's points are a day apart), point i paying
// `base` + i.
json fundReply(int n, int base, int step = 7) {
  json points = json::array();
  for (int i = 0; i < n; ++i) {
    // Carries days over the month ends of 2016, a leap year. With weekly steps point 2 is 23 + 14
    // = 37, less 29 is March 8; point 6 is 65, less 29 and 31 is April 5. Months after February
    // count as 31 days, which holds because no call here gets past early April.
    int d = 23 + i * step, m = 2;
    while (d > (m == 2 ? 29 : 31)) d -= (m == 2 ? 29 : 31), ++m;
    points.push_back({{"date", day(2016, m, d)}, {"pay", std::to_string(base + i) + ".50"}});
  }
  // The average follows `base`, so it tells one reply from another; the other two figures are the
  // same in every reply. The points travel as a JSON text.
  return {{"response", {{"avg_pay", std::to_string(base) + ".50"}, {"max_pay", "9.00"}, {"pay_amount", "123.50"},
                        {"point_list", points.dump()}}}};
}

class Made : public platform::ViewController {
 public:
  explicit Made(std::string name) { setTitle(std::move(name)); }
};

class RevenueChartTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    MZStatisticsScreens::registerScreens();
    platform::ScreenRegistry::shared().registerScreen("Overview", "shopRevenue",
                                                      [] { return std::make_shared<Made>("revenue hub"); });
    showNavigationStack();
  }

  // The container on the revenue category, as the overview and the menu open it.
  std::shared_ptr<MZRevenueController> open() {
    // A second call replaces `container`, so a test that opens twice compares with the newest one.
    // chartController is read only after the push, when the container is on screen.
    container = std::static_pointer_cast<MZStatisticsChartController>(MZStatisticsChartController::makeWithCategory("营收统计"));
    push(container);
    auto screen = std::dynamic_pointer_cast<MZRevenueController>(container->chartController);
    EXPECT_TRUE(screen);
    return screen;
  }
  std::vector<std::string> intervals() {
    std::vector<std::string> out;
    for (const auto& r : http->requests()) out.push_back(r.parameters()["interval"]);
    return out;
  }
  static std::string figures(const MZRevenueController& s) {
    return s.incomelb->text() + " " + s.highestPerDaylb->text() + " " + s.averagelb->text();
  }
  std::vector<std::string> tipLines(const MZRevenueController& s) {
    std::vector<std::string> out;
    for (const auto& l : s.tipView->labels()) out.push_back(l->text());
    return out;
  }

  std::shared_ptr<MZStatisticsChartController> container;
  std::vector<std::string> toastTexts;
};

}  // namespace

TEST_F(RevenueChartTest, TheContainerShowsTheScreensTableAndTheWeekFromTheServerThenFromTheStore) {
  // Thirty daily points are sent for a week, and the screen keeps the first seven.
  http->on("POST", kFund).json(fundReply(30, 1, 1)).once();
  auto screen = open();
  EXPECT_EQ(intervals(), std::vector<std::string>{"week"});
  EXPECT_EQ(screen->tableView->superview(), container->view()) << "only the table is shown, in the container";
  EXPECT_EQ(screen->navController.lock(), nav);
  EXPECT_EQ(screen->dataArray, (std::vector<std::string>{"1.50", "2.50", "3.50", "4.50", "5.50", "6.50", "7.50"}));
  EXPECT_EQ(screen->lineChart->pointsOf(0).size(), 7u);
  EXPECT_EQ(screen->lineChart->xLabels().front(), "2月23日");
  EXPECT_EQ(figures(*screen), "￥123.50 ￥9.00 ￥1.50");
  const auto runs = screen->incomelb->attributedText();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].font, platform::Font::system(13)) << "only the sign is in 13-point type";
  EXPECT_FALSE(runs[1].font);
  // The header is two fifths of the screen high but no less than 270, and the chart takes all but
  // 111 of it.
  const double header = std::max(platform::Screen::main().bounds().height() * 2 / 5, 270.0);
  EXPECT_DOUBLE_EQ(screen->topView->frame().height(), header);
  EXPECT_DOUBLE_EQ(screen->lineChart->frame().height(), header - 111);
  EXPECT_LT(screen->lineChart->strokeProgress(), 1) << "the first drawing is stroked with animation";

  // Within the hour a new container draws the stored week without asking.
  auto again = open();
  EXPECT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(again->dataArray.size(), 7u);

  // Row 0 opens the revenue hub on the container's navigation controller.
  EXPECT_TRUE(mztest::ui::selectRow(*again->tableView, {0, 0}));
  settle();
  EXPECT_EQ(top()->title(), "revenue hub");
}

TEST_F(RevenueChartTest, EmptyPeriodsShowDotsAndTheChartsStateDecidesStrokeOrUpdate) {
  // Six points are one short of a drawn period, so this reply counts as empty: dots for the
  // figures and no data.
  http->on("POST", kFund).json(fundReply(6, 1)).once();
  auto screen = open();
  EXPECT_EQ(figures(*screen), "... ... ...");
  EXPECT_TRUE(screen->dataArray.empty());
  EXPECT_TRUE(screen->lineChart->hasDrawn());
  EXPECT_FALSE(screen->lineChart->isEmpty()) << "the very first load is drawn empty without the flag";
  // Lets the first stroke run out. A new stroke would then start below 1 again, so the 1 expected
  // further down shows that none was started.
  mztest::ui::advance(platform::LineChartView::kStrokeDuration);

  http->on("POST", kFund).json(fundReply(7, 10)).once();
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyBtn));
  settle();
  EXPECT_EQ(screen->incomeDayslb->text(), "30天收入");
  EXPECT_EQ(screen->dataArray.size(), 7u);
  EXPECT_DOUBLE_EQ(screen->lineChart->strokeProgress(), 1) << "data after a first empty load is an update";

  http->on("POST", kFund).json(fundReply(0, 0)).once();
  EXPECT_TRUE(mztest::ui::tap(*screen->ninetyBtn));
  settle();
  EXPECT_EQ(screen->incomeDayslb->text(), "90天收入");
  EXPECT_TRUE(screen->lineChart->isEmpty()) << "drawn before and empty now: updated and flagged";
  EXPECT_EQ(figures(*screen), "... ... ...");

  // 30 days again comes from the store and is drawn afresh, with the stroke.
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyBtn));
  // The quarter left the chart flagged as empty. That makes the next data a fresh drawing, unlike
  // the month above, which followed an empty load without the flag.
  EXPECT_FALSE(screen->lineChart->isEmpty());
  EXPECT_LT(screen->lineChart->strokeProgress(), 1);
  EXPECT_EQ(intervals(), (std::vector<std::string>{"week", "month", "quarter"}));
}

TEST_F(RevenueChartTest, AReplyForAPeriodNoLongerChosenIsDropped) {
  http->on("POST", kFund).json(fundReply(7, 1, 1)).hold().once();
  http->on("POST", kFund).json(fundReply(7, 50)).once();
  auto screen = open();
  // The week's request is out and unanswered, so the tap below really overtakes it.
  EXPECT_EQ(http->heldCount(), 1u);
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyBtn));
  settle();
  ASSERT_EQ(screen->dataArray.front(), "50.50");
  http->releaseHeld();
  settle();
  EXPECT_EQ(screen->incomeDayslb->text(), "30天收入");
  EXPECT_EQ(screen->dataArray.front(), "50.50") << "the late week must not draw under the month";
  EXPECT_EQ(screen->averagelb->text(), "￥50.50");

  // A late failure of a period left behind tells nothing either.
  http->on("POST", kFund).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).hold().once();
  EXPECT_TRUE(mztest::ui::tap(*screen->ninetyBtn));
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyBtn));  // the stored month at once
  http->releaseHeld();
  settle();
  EXPECT_TRUE(toastTexts.empty());
  EXPECT_EQ(screen->dataArray.front(), "50.50");
}

TEST_F(RevenueChartTest, ServerFailuresToastAndShowTheEmptyState) {
  http->on("POST", kFund).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  // Valid JSON whose response is a list instead of an object; there is no server text, so a fixed
  // one is shown.
  http->on("POST", kFund).reply(200, "application/json", "{\"response\": [1]}").once();
  auto screen = open();
  EXPECT_EQ(toastTexts, std::vector<std::string>{"稍后再试"});
  EXPECT_EQ(figures(*screen), "... ... ...");
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyBtn));
  settle();
  EXPECT_EQ(toastTexts, (std::vector<std::string>{"稍后再试", "获取数据失败"}));
  EXPECT_TRUE(screen->dataArray.empty());
}

TEST_F(RevenueChartTest, TooltipsShowDatesAndMarksByPeriodAndFlipAtTheRightEdge) {
  http->on("POST", kFund).json(fundReply(7, 1, 1)).once();
  http->on("POST", kFund).json(fundReply(7, 20)).once();
  auto screen = open();
  auto& chart = *screen->lineChart;
  chart.touch({chart.xOfPoint(2), 10});
  ASSERT_TRUE(screen->tipView);
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/2/25", "营收", "￥ 3.50"}));
  // The tip stands 1 to the right of its point here; at the right edge below it ends 1 to the left
  // of it and takes the other image.
  EXPECT_DOUBLE_EQ(screen->tipView->frame().minX(), chart.xOfPoint(2) + 1);
  EXPECT_DOUBLE_EQ(screen->tipView->frame().minY(), 37);
  EXPECT_EQ(screen->tipView->backgroundImageName, "angleLeft");

  // Taps on the chart leave the tip; a tap elsewhere (a period button) closes it.
  EXPECT_FALSE(screen->dismissTap->perform({10, 10}, screen->lineChart));
  EXPECT_TRUE(screen->tipView->superview());
  EXPECT_TRUE(screen->dismissTap->perform({10, 10}, screen->thirtyBtn));
  EXPECT_FALSE(screen->tipView->superview());
  EXPECT_EQ(chart.touchIndicator()->frame(), platform::Rect());
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyBtn));
  settle();

  chart.touch({chart.xOfPoint(2), 10});
  // A month's point covers the span to the next point, from March 8 to March 15, and its figure is
  // marked as a daily average. The last point, April 5, has no next one, so it shows a single date
  // and the plain mark.
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/8-3/15", "营收(日均)", "￥ 22.50"}));
  chart.touch({chart.xOfPoint(6), 10});
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/4/5", "营收", "￥ 26.50"}));
  EXPECT_EQ(screen->tipView->backgroundImageName, "angleRight");
  EXPECT_DOUBLE_EQ(screen->tipView->frame().maxX(), chart.xOfPoint(6) - 1);
  EXPECT_EQ(screen->tipView->superview(), screen->view()) << "one tip at a time";
  // Three touches were made on the chart, so a tip left behind by an earlier one would raise the
  // count above 1.
  std::size_t tips = 0;
  for (const auto& v : screen->view()->subviews()) tips += std::dynamic_pointer_cast<MZChartTipView>(v) ? 1 : 0;
  EXPECT_EQ(tips, 1u);
}

// A person touches the chart in the program and sees the tip; a tap on a period closes it, a
// touch on the chart moves it. The tip lies in the screen's table, which the container shows.
TEST_F(RevenueChartTest, TheTipIsInTheWindowAndAPeriodTapClosesIt) {
  http->on("POST", kFund).json(fundReply(7, 1, 1)).once();
  http->on("POST", kFund).json(fundReply(7, 20)).once();
  auto screen = open();
  EXPECT_EQ(screen->view(), screen->tableView) << "the chart screen's view is its table";
  // Captures the screen afresh for each touch and looks for the chart in it. Points are counted
  // from 1 here, so touch(3) hits index 2, February 25. The cast to bool lets both returns agree
  // on the lambda's type.
  auto touch = [](long point) {
    auto shown = platform::screen::ScreenText::capture();
    for (const auto& e : shown.elements) {
      if (e.kind == platform::screen::ScreenElement::Kind::Chart) return bool(platform::screen::touchChart(e, point));
    }
    ADD_FAILURE() << "no chart element in\n" << shown.text();
    return false;
  };
  ASSERT_TRUE(touch(3));
  ASSERT_TRUE(screen->tipView);
  EXPECT_TRUE(screen->tipView->window()) << "the tip lies in the window";
  EXPECT_EQ(tipLines(*screen).front(), "2016/2/25");
  ASSERT_TRUE(touch(4));
  EXPECT_TRUE(screen->tipView->window()) << "a touch on the chart keeps a tip";
  EXPECT_EQ(tipLines(*screen).front(), "2016/2/26");

  auto shown = platform::screen::ScreenText::capture();
  // Points into `shown`, which must stay alive until the tap.
  const auto* month = shown.find("30天");
  ASSERT_TRUE(month) << shown.text();
  ASSERT_TRUE(platform::screen::tap(*month));
  EXPECT_FALSE(screen->tipView->superview()) << "the period tap reached the dismissing tap";
  EXPECT_EQ(screen->lineChart->touchIndicator()->frame(), platform::Rect());
  // The tip goes within the tap, as checked above; the month's data needs settling.
  settle();
  EXPECT_EQ(screen->dataArray.front(), "20.50") << "and chose the period";
}
