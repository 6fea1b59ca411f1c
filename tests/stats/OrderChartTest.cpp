/*
 * Opens the order chart inside its statistics container on a navigation stack and drives it by
 * taps and touches, with scripted HTTP replies in place of the server. Each test queues its
 * replies first, since pushing the container already asks for the week, and then reads the
 * controller's public views and series. The replies are used up in the order queued. The series
 * are addressed by index: 0 placed, 1 paid, 2 shipped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZOrderChartController.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;
const std::string kOrder = "/gw/oauthentry/" + std::string(MZStatisticService::kOrderDetail.path);

// n daily points from 2016-03-01; point i has i + base placed, i paid and 1 shipped trades.
json orderReply(int n, int base) {
  // The points travel as JSON text inside the reply, so the array is built here and dumped into a
  // string below.
  json points = json::array();
  for (int i = 0; i < n; ++i) {
    points.push_back({{"date", "201603" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1)},
                      {"order", std::to_string(base + i)}, {"bill", std::to_string(i)}, {"express", "1"}});
  }
  // Only order_count follows base; the other figures are fixed. With base 12 the screen reads "12
  // 21 7 5 3.5% 88.00": it adds the percent sign to conversion_rate but leaves pct as sent.
  return {{"response", {{"order_count", std::to_string(base)}, {"bill_count", "21"}, {"express_count", "7"},
                        {"payed_uv", "5"}, {"pct", "88.00"}, {"conversion_rate", "3.5"}, {"point_list", points.dump()}}}};
}

class Made : public platform::ViewController {
 public:
  explicit Made(std::string name) { setTitle(std::move(name)); }
};

class OrderChartTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    MZStatisticsScreens::registerScreens();
    MZWebViewController::registerScreens();
    platform::ScreenRegistry::shared().registerScreen("Order", "orderlist", [] { return std::make_shared<Made>("trades"); });
    showNavigationStack();
  }
  std::shared_ptr<MZOrderChartController> open() {
    container = std::static_pointer_cast<MZStatisticsChartController>(MZStatisticsChartController::makeWithCategory("订单统计"));
    push(container);
    auto screen = std::dynamic_pointer_cast<MZOrderChartController>(container->chartController);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a child of another type is
    // reported here and null goes back to the caller.
    EXPECT_TRUE(screen);
    return screen;
  }
  // Asks the chart itself which lines it shows, in series order, so a flag that changed without
  // the drawing following it is caught.
  std::vector<bool> shownLines(const MZOrderChartController& s) {
    std::vector<bool> out;
    for (const auto& one : s.series) out.push_back(s.lineChart->isShown(*one.data.lineChartData));
    return out;
  }
  // Needs a tip view, which a touch on the chart brings up, so touch first. The first line is the
  // date, then one line for each shown series.
  std::vector<std::string> tipLines(const MZOrderChartController& s) {
    std::vector<std::string> out;
    for (const auto& l : s.tipView->labels()) out.push_back(l->text());
    return out;
  }
  std::string figures(const MZOrderChartController& s) {
    std::string out;
    for (const auto& one : s.series) out += one.countLabel->text() + " ";
    return out + s.paidUVLabel->text() + " " + s.shopConvertLabel->text() + " " + s.pctLabel->text();
  }

  std::shared_ptr<MZStatisticsChartController> container;
  std::vector<std::string> toastTexts;
};

}  // namespace

TEST_F(OrderChartTest, TheLegendSwitchesLinesButNeverTheLastAndTheTooltipFollows) {
  http->on("POST", kOrder).json(orderReply(7, 12)).once();
  auto screen = open();
  EXPECT_EQ(figures(*screen), "12 21 7 5 3.5% 88.00");
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{true, true, true}));

  auto& placed = screen->series[0];
  // A tap hides the line, halves the alpha of both labels and highlights the mark, so a
  // highlighted mark means hidden; the next tap undoes it.
  EXPECT_TRUE(mztest::ui::tapView(*placed.entry));
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{false, true, true}));
  EXPECT_DOUBLE_EQ(placed.countLabel->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(placed.hintLabel->alpha(), 0.5);
  EXPECT_TRUE(placed.mark->isHighlighted());
  EXPECT_TRUE(mztest::ui::tapView(*placed.entry));
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{true, true, true}));
  EXPECT_DOUBLE_EQ(placed.countLabel->alpha(), 1);
  EXPECT_FALSE(placed.mark->isHighlighted());

  // Paid hidden: the tip lists the date and the two shown series, without a mark in the week.
  EXPECT_TRUE(mztest::ui::tapView(*screen->series[1].entry));
  screen->lineChart->touch({screen->lineChart->xOfPoint(0), 5});
  // Point 0 has 12 + 0 placed and 1 shipped, and its date 20160301 loses the leading zeros.
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/1", "下单笔数 12", "发货笔数 1"}));

  // Only shipped left: its entry cannot hide it.
  EXPECT_TRUE(mztest::ui::tapView(*placed.entry));
  EXPECT_FALSE(screen->tipView->superview()) << "switching a series closes the tip";
  // The tap is delivered, hence true, but refused by the screen: both the drawn line and the
  // series' own flag must stay on.
  EXPECT_TRUE(mztest::ui::tapView(*screen->series[2].entry));
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(screen->series[2].data.showInChart);
}

TEST_F(OrderChartTest, PeriodsMarkTheTipAndAFreshDrawingKeepsHiddenLinesHidden) {
  // The replies serve the week, the month and the quarter in turn. The quarter has only six
  // points, which the screen treats as no data.
  http->on("POST", kOrder).json(orderReply(7, 12)).once();
  http->on("POST", kOrder).json(orderReply(7, 30)).once();
  http->on("POST", kOrder).json(orderReply(6, 1)).once();
  auto screen = open();
  mztest::ui::advance(1);
  screen->lineChart->touch({screen->lineChart->xOfPoint(1), 5});
  ASSERT_TRUE(screen->tipView && screen->tipView->superview());
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));
  EXPECT_FALSE(screen->tipView->superview()) << "a period change closes the tip";
  settle();
  EXPECT_TRUE(screen->monthButton->isSelected());
  EXPECT_FALSE(screen->weekButton->isSelected());
  screen->lineChart->touch({screen->lineChart->xOfPoint(1), 5});
  // Point 1 of the month is 30 + 1 = 31, labelled a daily average over the range starting at its
  // date; the last point, 30 + 6 = 36, stands without that label.
  EXPECT_EQ(tipLines(*screen)[1], "下单笔数(日均) 31");
  EXPECT_EQ(tipLines(*screen)[0], "2016/3/2-3/3");
  screen->lineChart->touch({screen->lineChart->xOfPoint(6), 5});
  EXPECT_EQ(tipLines(*screen)[1], "下单笔数 36");

  // Hidden, then an empty period, then a fresh drawing: the hidden line stays hidden.
  EXPECT_TRUE(mztest::ui::tapView(*screen->series[1].entry));
  EXPECT_TRUE(mztest::ui::tap(*screen->quarterButton));
  settle();
  EXPECT_EQ(figures(*screen), "... ... ... ... ... ...");
  EXPECT_TRUE(screen->lineChart->isEmpty());
  // No settle() follows: the stored reply is drawn within the tap.
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));  // the stored month
  EXPECT_FALSE(screen->lineChart->isEmpty());
  EXPECT_LT(screen->lineChart->strokeProgress(), 1) << "drawn afresh";
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{true, false, true}));
  EXPECT_DOUBLE_EQ(screen->series[1].countLabel->alpha(), 0.5);
}

TEST_F(OrderChartTest, ALateReplyOfAnotherPeriodIsDroppedAndFailuresToast) {
  // hold() keeps the week's reply back until releaseHeld(), so the month's error arrives first.
  http->on("POST", kOrder).json(orderReply(7, 12)).hold().once();
  http->on("POST", kOrder).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  auto screen = open();
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));
  settle();
  EXPECT_EQ(toastTexts, std::vector<std::string>{"稍后再试"});
  http->releaseHeld();
  settle();
  EXPECT_EQ(figures(*screen), "... ... ... ... ... ...") << "the week came too late for the month";
  EXPECT_TRUE(screen->series[0].values.empty());
}

TEST_F(OrderChartTest, RowsAndTheHelpButtonOpenTheirPagesOnTheContainersStack) {
  http->on("POST", kOrder).json(orderReply(7, 12)).once();
  auto screen = open();
  EXPECT_TRUE(mztest::ui::selectRow(*screen->tableView, {1, 0}));
  settle();
  EXPECT_EQ(top()->title(), "trades");
  EXPECT_TRUE(mztest::ui::tapBack(*nav));
  settle();

  http->on("GET", "/v2/mzvapp/dashboard/fansorderlist").reply(200, "text/html; charset=utf-8", "<title>粉丝订单</title>");
  http->on("GET", "/v2/feature/pg03code").reply(200, "text/html; charset=utf-8", "<title>帮助</title>");
  EXPECT_TRUE(mztest::ui::selectRow(*screen->tableView, {2, 0}));
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
  EXPECT_TRUE(mztest::ui::tapBack(*nav));
  settle();
  // The help button belongs to the container's navigation item, because the container, not the
  // chart inside it, is on the stack.
  auto help = container->navigationItem().rightBarButtonItems();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_TRUE(mztest::ui::tap(*help[0]));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
  // Root, container and help page: the earlier pages were popped and the help page went onto the
  // same stack.
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}
