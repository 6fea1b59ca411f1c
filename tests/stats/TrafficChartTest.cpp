/*
 * Drives the flow, interaction and order charts inside their container screen, from a scripted
 * reply to lines, totals, tips and legend dividers. Opening a chart asks for the week; the month
 * and quarter buttons ask again or take a stored reply. Replies are used up in the order they are
 * scripted, so that order has to match the order of taps. Line switches, tips and period changes
 * share which lines are shown, so tests mix them in one run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "account/MZKeyChainController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "platform/ui/Screen.h"
#include "stats/MZFlowChartController.h"
#include "stats/MZOrderChartController.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "tests/support/SessionSupport.h"

namespace {

using nlohmann::json;
const std::string kFlow = "/gw/oauthentry/" + std::string(MZStatisticService::kFlowDetail.path);
const std::string kInteract = "/gw/oauthentry/" + std::string(MZStatisticService::kInteractionDetail.path);

std::string day(int i) { return "201603" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// n daily points from 2016-03-01; point i has base + i visitors and 2 x (base + i) + 0.7 views.
json flowReply(int n, int base) {
  json points = json::array();
  for (int i = 0; i < n; ++i) {
    // A tip that rounded would show 25 for `24.7`, so the `.7` tells cutting off from rounding.
    points.push_back({{"date", day(i + 1)}, {"total_uv", std::to_string(base + i)},
                      {"total_pv", std::to_string(2 * (base + i)) + ".7"}});
  }
  // The comma in `1,024` would not survive being read as a number, so it proves that the total is
  // shown as sent.
  return {{"response", {{"total_uv", std::to_string(base)}, {"total_pv", "1,024"}, {"point_list", points.dump()}}}};
}

// The three values of a point lie 10 apart (0, 10 and 20 at point 0), so a line fed from the wrong
// key shows at once. The totals 5, 6 and 7 differ for the same reason.
json interactionReply(int n) {
  json points = json::array();
  for (int i = 0; i < n; ++i) {
    points.push_back({{"date", day(i + 1)}, {"receive_pv", std::to_string(i)}, {"interact_uv", std::to_string(10 + i)},
                      {"interact_pv", std::to_string(20 + i)}});
  }
  return {{"response", {{"receive_pv", "5"}, {"send_pv", "1"}, {"click_menu_pv", "2"}, {"interact_uv", "6"},
                        {"interact_pv", "7"}, {"point_list", points.dump()}}}};
}

// A screen with nothing but a title, so `top()->title()` tells which registered id was opened.
class Made : public platform::ViewController {
 public:
  explicit Made(std::string name) { setTitle(std::move(name)); }
};

class TrafficChartTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    mztest::storeSession({{"prf_tr", 1}});
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    MZStatisticsScreens::registerScreens();
    MZWebViewController::registerScreens();
    // Each ranking id is registered with itself as title, so a row that opens the wrong screen is
    // noticed.
    for (const char* id : MZFlowChartController::kRowScreens) {
      platform::ScreenRegistry::shared().registerScreen("Rank", id, [id] { return std::make_shared<Made>(id); });
    }
    platform::ScreenRegistry::shared().registerScreen("Statistics", "pvflow", [] { return std::make_shared<Made>("pies"); });
    showNavigationStack();
  }
  // The reply has to be scripted before this call, as tests read the chart right after it. A
  // category that builds another screen type makes the cast null, which is recorded as a failure
  // here.
  template <class Screen>
  std::shared_ptr<Screen> open(const char* category) {
    container = std::static_pointer_cast<MZStatisticsChartController>(MZStatisticsChartController::makeWithCategory(category));
    push(container);
    auto screen = std::dynamic_pointer_cast<Screen>(container->chartController);
    EXPECT_TRUE(screen);
    return screen;
  }
  static std::vector<bool> shownLines(const MZSeriesChartController& s) {
    std::vector<bool> out;
    for (const auto& one : s.series) out.push_back(s.lineChart->isShown(*one.data.lineChartData));
    return out;
  }
  static std::vector<std::string> tipLines(const MZSeriesChartController& s) {
    std::vector<std::string> out;
    for (const auto& l : s.tipView->labels()) out.push_back(l->text());
    return out;
  }
  static std::string totals(const MZSeriesChartController& s) {
    std::string out;
    for (const auto& one : s.series) out += one.countLabel->text() + " ";
    return out;
  }

  std::shared_ptr<MZStatisticsChartController> container;
  std::vector<std::string> toastTexts;
};

}  // namespace

TEST_F(TrafficChartTest, TheBlocksSwitchTheTwoLinesButNeverTheLastAndTheTipFollows) {
  http->on("POST", kFlow).json(flowReply(30, 12)).once();
  auto screen = open<MZFlowChartController>("流量统计");
  ASSERT_EQ(screen->series.size(), 2u);
  EXPECT_EQ(screen->series[1].data.lineChartData->pointColor, platform::Color::rgb255(254, 85, 81));
  EXPECT_EQ(totals(*screen), "12 1,024 ") << "totals as the server sends them";
  EXPECT_EQ(screen->series[0].values.size(), 7u) << "the first seven of thirty points";
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{true, true}));

  screen->uvAction();
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{false, true}));
  EXPECT_DOUBLE_EQ(screen->series[0].countLabel->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(screen->series[0].hintLabel->alpha(), 0.5);
  EXPECT_TRUE(screen->series[0].mark->isHighlighted());
  screen->pvAction();
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{false, true})) << "the only shown line stays";
  // UV hidden: the date and the PV line, its text read as an integer.
  screen->lineChart->touch({screen->lineChart->xOfPoint(0), 5});
  // Point 0 has 12 visitors and 24.7 views. The visitors are hidden and so have no tip line.
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/1", "浏览PV 24"}));
  EXPECT_TRUE(mztest::ui::tapView(*screen->series[0].entry));
  EXPECT_FALSE(screen->tipView->superview()) << "switching a line closes the tip";
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{true, true}));
  screen->lineChart->touch({screen->lineChart->xOfPoint(6), 5});
  // Point 6 has 12 + 6 = 18 visitors and 2 x 18 = 36 views, again without the `.7`.
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/7", "浏览UV 18", "浏览PV 36"}));
}

TEST_F(TrafficChartTest, PeriodsMarkDayAveragesAndShortRepliesShowTheEmptyState) {
  // These serve week, month and quarter in that order. Seven points are enough to draw a chart,
  // six are not.
  http->on("POST", kFlow).json(flowReply(7, 1)).once();
  http->on("POST", kFlow).json(flowReply(7, 100)).once();
  http->on("POST", kFlow).json(flowReply(6, 1)).once();
  auto screen = open<MZFlowChartController>("流量统计");
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));
  settle();
  screen->lineChart->touch({screen->lineChart->xOfPoint(2), 5});
  // Point 2 has 100 + 2 = 102 visitors. In a month a point stands for a span, here from its own
  // date 3/3 to 3/4, the date of point 3, and its figures are marked as daily averages.
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/3-3/4", "浏览UV(日均) 102", "浏览PV(日均) 204"}));
  screen->lineChart->touch({screen->lineChart->xOfPoint(6), 5});
  // No point follows the last one, so its tip names a single day and drops the average mark.
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/7", "浏览UV 106", "浏览PV 212"}));

  // Hidden before the empty quarter, so that the later return to the month shows whether the
  // choice outlives a chart without lines.
  screen->uvAction();
  EXPECT_TRUE(mztest::ui::tap(*screen->quarterButton));
  settle();
  EXPECT_EQ(totals(*screen), "... ... ");
  EXPECT_TRUE(screen->lineChart->isEmpty());
  EXPECT_TRUE(toastTexts.empty()) << "too few points is no failure";
  // Back to the stored month: drawn afresh, the hidden line stays hidden.
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));
  // No settle is needed: the stored month is drawn within the tap.
  EXPECT_FALSE(screen->lineChart->isEmpty());
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{false, true}));
  EXPECT_EQ(http->requests().size(), 3u) << "the stored week and month were not asked again";
}

TEST_F(TrafficChartTest, ALateReplyOfAnEarlierPeriodIsDroppedAndFailuresToast) {
  http->on("POST", kFlow).json(flowReply(7, 1)).once();
  // `hold` keeps the month's reply back until releaseHeld, so the quarter, asked later, is
  // answered first.
  http->on("POST", kFlow).json(flowReply(7, 50)).hold().once();
  http->on("POST", kFlow).json(flowReply(7, 90)).once();
  auto screen = open<MZFlowChartController>("流量统计");
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));    // held
  EXPECT_TRUE(mztest::ui::tap(*screen->quarterButton));  // answered
  settle();
  EXPECT_EQ(totals(*screen), "90 1,024 ");
  http->releaseHeld();
  settle();
  EXPECT_EQ(totals(*screen), "90 1,024 ") << "the month's late reply does not replace the quarter";

  // The dropped reply was stored all the same: the month now comes from the store.
  EXPECT_TRUE(mztest::ui::tap(*screen->monthButton));
  EXPECT_EQ(totals(*screen), "50 1,024 ");

  // After the full hour nothing is fresh: a server failure is a toast and the empty state.
  mztest::TestEnvironment::advance(std::chrono::hours(1));
  http->on("POST", kFlow).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  // The week was stored when the chart opened, so this request shows that the store no longer
  // answers. The old figures give way to dots instead of staying beside the error.
  EXPECT_TRUE(mztest::ui::tap(*screen->weekButton));
  settle();
  EXPECT_EQ(toastTexts, (std::vector<std::string>{"稍后再试"}));
  EXPECT_EQ(totals(*screen), "... ... ");
  EXPECT_TRUE(screen->lineChart->isEmpty());
}

TEST_F(TrafficChartTest, RowsOpenTheRankingsAndTheBarButtonsTheHelpAndThePies) {
  http->on("POST", kFlow).json(flowReply(7, 1)).once();
  auto screen = open<MZFlowChartController>("流量统计");
  ASSERT_EQ(screen->tableView->numberOfRows(0), 4);
  // Texts and screen ids are parallel arrays indexed by row, so both must change together. The pop
  // at the end brings the chart back to the top for the next row.
  for (long row = 0; row < 4; ++row) {
    auto cell = screen->tableView->cellForRow({0, row});
    ASSERT_TRUE(cell);
    auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), MZFlowChartController::kRowTexts[row]);
    EXPECT_TRUE(mztest::ui::selectRow(*screen->tableView, {0, row}));
    settle();
    EXPECT_EQ(top()->title(), MZFlowChartController::kRowScreens[row]);
    nav->popViewController(false);
    settle();
  }
  const auto& items = container->navigationItem().rightBarButtonItems();
  ASSERT_EQ(items.size(), 2u);
  // Bordered pictures, the help outermost.
  const std::vector<std::pair<std::string, platform::EdgeInsets>> looks = {{"nav_help_btn", {3, 0, 0, 0}},
                                                                           {"piechart", {2, 15, 0, -15}}};
  for (std::size_t i = 0; i < looks.size(); ++i) {
    ASSERT_TRUE(items[i]->image()) << looks[i].first;
    EXPECT_EQ(items[i]->image()->name(), looks[i].first);
    EXPECT_EQ(items[i]->style(), platform::BarButtonItem::Style::Bordered);
    EXPECT_EQ(items[i]->imageInsets(), looks[i].second);
  }
  items[1]->action()(*items[1]);
  settle();
  EXPECT_EQ(top()->title(), "pies");
  nav->popViewController(false);
  settle();
  // The page must be scripted before the button is used, because opening the web screen requests
  // it.
  http->on("GET", "/v2/feature/pg03code").reply(200, "text/html; charset=utf-8", "<title>图表说明</title>");
  items[0]->action()(*items[0]);
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
}

TEST_F(TrafficChartTest, TheInteractionChartSwitchesThreeLinesAndOpensTheMessageList) {
  http->on("POST", kInteract).json(interactionReply(7)).once();
  auto screen = open<MZInteractionController>("互动统计");
  ASSERT_EQ(screen->series.size(), 3u);
  // The reply also holds `send_pv` 1 and `click_menu_pv` 2, which have no block here and so must
  // not appear.
  EXPECT_EQ(totals(*screen), "5 6 7 ");
  // Its own point colours, in the order of the lines: received, people, interactions.
  EXPECT_EQ(screen->series[0].data.lineChartData->pointColor, platform::Color::rgb255(0, 132, 255));
  EXPECT_EQ(screen->series[1].data.lineChartData->pointColor, platform::Color::rgb255(25, 212, 144));
  EXPECT_EQ(screen->series[2].data.lineChartData->pointColor, platform::Color::rgb255(254, 85, 81));
  EXPECT_TRUE(container->navigationItem().rightBarButtonItems().empty()) << "no help button here";
  screen->recieveChartAction();
  screen->interactionChartAction();
  screen->personsChartAction();
  EXPECT_EQ(shownLines(*screen), (std::vector<bool>{false, true, false})) << "the last shown line stays";
  screen->interactionChartAction();
  screen->lineChart->touch({screen->lineChart->xOfPoint(0), 5});
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/1", "互动人数 10", "互动次数 20"}));

  // Eight points are drawn too. The received line was hidden in the week and stays so in the
  // quarter, hence two value lines in the tip.
  http->on("POST", kInteract).json(interactionReply(8)).once();
  EXPECT_TRUE(mztest::ui::tap(*screen->quarterButton));
  settle();
  screen->lineChart->touch({screen->lineChart->xOfPoint(0), 5});
  EXPECT_EQ(tipLines(*screen), (std::vector<std::string>{"2016/3/1-3/2", "互动人数(日均) 10", "互动次数(日均) 20"}));

  http->on("GET", "/v2/mzvapp/dashboard/messagelist").reply(200, "text/html; charset=utf-8", "<title>消息</title>");
  EXPECT_TRUE(mztest::ui::selectRow(*screen->tableView, {0, 0}));
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
}


namespace {

// A divider of a legend, its frame in the legend's own coordinates.
struct Divider {
  platform::Rect frame;
  platform::Color colour;
  // Border width of the layer, apart from the frame's size: the upright interaction dividers are
  // 0.5 wide but have a 0.3 border.
  double width;
  bool operator==(const Divider& o) const { return frame == o.frame && colour == o.colour && width == o.width; }
};

// gtest prints a mismatch with this operator and finds it because it stands in Divider's
// namespace. Colours are scaled by 255 to read like the rgb255 values in the table.
std::ostream& operator<<(std::ostream& out, const Divider& d) {
  return out << "(" << d.frame.x() << ", " << d.frame.y() << ", " << d.frame.width() << ", " << d.frame.height() << ") rgb("
             << d.colour.red * 255 << ", " << d.colour.green * 255 << ", " << d.colour.blue * 255 << ") " << d.width;
}

// Dividers may hang on the legend itself or on a block. A block's layer counts from the block's
// left edge, so the block's x is added: a divider at w/3 - 0.5 in a block that starts at w/3 lands
// at w/3 + w/3 - 0.5. The result lists the legend's own first, then the blocks' in series order.
std::vector<Divider> legendDividers(const MZSeriesChartController& screen) {
  std::vector<Divider> out;
  auto collect = [&out](const platform::View& view, double dx) {
    for (const auto& l : view.layer().sublayers()) {
      if (l->borderWidth() <= 0) continue;
      const auto f = l->frame();
      out.push_back({platform::Rect(f.x() + dx, f.y(), f.width(), f.height()), l->borderColor(), l->borderWidth()});
    }
  };
  collect(*screen.generalInfoView, 0);
  for (const auto& one : screen.series) collect(*one.entry, one.entry->frame().x());
  return out;
}

}  // namespace

TEST_F(TrafficChartTest, EachLegendDrawsItsOwnDividers) {
  using platform::Color;
  using platform::Rect;
  const double w = platform::Screen::main().bounds().width();
  const std::string order = "/gw/oauthentry/" + std::string(MZStatisticService::kOrderDetail.path);
  struct Case {
    const char* category;
    std::string path;
    std::vector<Divider> dividers;
  };
  const Color orderDivider = Color::rgb255(205, 212, 254), traffic = Color::rgb255(129, 250, 255),
              interaction = Color::rgb255(125, 230, 255);
  // The order within a case counts, as vectors are compared element by element. The order and flow
  // top rules start at -1 and are w + 2 wide, which puts their side borders outside the legend;
  // the interaction one runs from 0 to w.
  const std::vector<Case> cases = {
      {"订单统计", order,
       {{Rect(-1, 0, w + 2, 0.5), Color::rgb255(182, 191, 254), 0.5},
        {Rect(w / 3 - 0.5, 10, 0.5, 50), orderDivider, 0.5},
        {Rect(w / 3 + w / 3 - 0.5, 10, 0.5, 50), orderDivider, 0.5}}},
      {"流量统计", kFlow, {{Rect(-1, 0, w + 2, 0.5), traffic, 0.5}, {Rect(w / 2 - 0.5, 10, 0.5, 50), traffic, 0.5}}},
      {"互动统计", kInteract,
       {{Rect(w / 3, 10, 0.5, 50), interaction, 0.3},
        {Rect(2 * w / 3, 10, 0.5, 50), interaction, 0.3},
        {Rect(0, 0, w, 0.3), interaction, 0.3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    // The reply holds no figures, so the dividers have to be there without data.
    http->on("POST", c.path).json({{"response", json::object()}}).once();
    auto screen = open<MZSeriesChartController>(c.category);
    ASSERT_TRUE(screen);
    EXPECT_EQ(legendDividers(*screen), c.dividers);
    nav->popViewController(false);
    settle();
  }
}
