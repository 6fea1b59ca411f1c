/*
 * Tests pie drawing on three levels: the chart view alone, one row of the legend, and the fan
 * screen that shows a sex pie and a buying-behaviour pie. The view tests feed a data source that
 * also records the delegate calls, and check their order. The screen tests script the reply to the
 * fans-info request, push the screen and then advance time by hand, since the default selection
 * and the touches come only after the drawing animation. A reply has to be queued before the
 * screen is opened, and counts stored by one visit show up in the next, so the order of visits
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/PieChartView.h"
#include "platform/ui/Screen.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZFanBasicInfoController.h"
#include "stats/MZPieList.h"
#include "stats/MZPieSlices.h"
#include "stats/MZStatisticService.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"

namespace {

using nlohmann::json;
using platform::PieChartView;
// Built from the service's own constant, so the stubs follow the path that the screen requests.
const std::string kInfo = "/gw/oauthentry/" + std::string(MZStatisticService::kFansInfo.path);

// Data source and delegate in one object, so that one list holds the calls in the order the pie
// made them. The pie reads `values` when it reloads; fill them before reloadData().
struct Slices : platform::PieChartDataSource, platform::PieChartDelegate {
  std::vector<double> values;
  // The answer to the pie's question before a selection; false makes it refuse the slice.
  bool allow = true;
  std::vector<std::string> calls;
  std::size_t numberOfSlicesInPieChart(PieChartView&) override { return values.size(); }
  double valueForSliceAtIndex(PieChartView&, std::size_t i) override { return values[i]; }
  platform::Color colorForSliceAtIndex(PieChartView&, std::size_t) override { return platform::Color::whiteColor(); }
  bool shouldSelectSliceAtIndex(PieChartView&, std::size_t i) override {
    calls.push_back("should " + std::to_string(i));
    return allow;
  }
  void didSelectSliceAtIndex(PieChartView&, std::size_t i) override { calls.push_back("did " + std::to_string(i)); }
  void didDeselectSliceAtIndex(PieChartView&, std::size_t i) override { calls.push_back("deselected " + std::to_string(i)); }
  void didFinishLoading(PieChartView&) override { calls.push_back("finished"); }
};

// A point inside slice i of a pie (its middle angle, between the hole and the rim).
platform::Point inside(const PieChartView& pie, std::size_t i) {
  // Slice angles count from zero at the first slice, so the pie's startAngle is added to get a
  // screen angle. With values 1 and 3, slice 1 runs from pi/2 to 2 pi; its middle 5 pi/4 plus a
  // start of pi/2 gives 7 pi/4, which is up and to the right because y grows downwards. The index
  // is not checked: the slices must be loaded first.
  const auto& s = pie.slices()[i];
  const double a = pie.startAngle + (s.startAngle + s.endAngle) / 2;
  const double r = (pie.holeRadius() + pie.pieRadius()) / 2;
  return {pie.pieCenter().x + r * std::cos(a), pie.pieCenter().y + r * std::sin(a)};
}

}  // namespace

TEST(PieChartViewTest, TheHoleTheSlicesTheTouchesAndTheLoadingCall) {
  // The hole is measured against 100, half the shorter side of the 200 x 240 frame. 0.5 gives 50
  // and 1.0 is still accepted, but 0 and 1.5 lie outside the usable range and fall back to a
  // third, 33.3.
  for (auto [ratio, hole] : {std::pair{0.0, 100.0 / 3}, std::pair{1.5, 100.0 / 3}, std::pair{0.5, 50.0}, std::pair{1.0, 100.0}}) {
    PieChartView pie(platform::Rect(0, 0, 200, 240));
    pie.innerRatio = ratio;
    EXPECT_DOUBLE_EQ(pie.holeRadius(), hole) << ratio;
  }
  auto pie = std::make_shared<PieChartView>(platform::Rect(0, 0, 200, 200));
  auto data = std::make_shared<Slices>();
  data->values = {1, 3};
  pie->setDataSource(data);
  pie->setDelegate(data);
  pie->innerRatio = 0.5;
  // Setting the data source loads nothing by itself; until reloadData() the placeholder stands in
  // for the slices.
  EXPECT_TRUE(pie->isPlaceholderShown());
  EXPECT_DOUBLE_EQ(pie->placeholderRadius(), 96);
  pie->reloadData();
  ASSERT_EQ(pie->slices().size(), 2u);
  // The values 1 and 3 add up to 4, so the first slice takes a quarter of the circle and ends at
  // pi/2, and the second ends at the full 2 pi.
  EXPECT_DOUBLE_EQ(pie->slices()[0].endAngle, PieChartView::kPi / 2);
  EXPECT_DOUBLE_EQ(pie->slices()[1].endAngle, 2 * PieChartView::kPi);
  EXPECT_FALSE(pie->isPlaceholderShown());
  // The slices are there right after the reload, but the finishing call waits for the end of the
  // animation.
  EXPECT_TRUE(data->calls.empty());
  mztest::ui::advance(PieChartView::kAnimationDuration);
  EXPECT_EQ(data->calls, std::vector<std::string>{"finished"});
  // The first slice starts straight down (pi / 2 in screen coordinates) and runs clockwise.
  EXPECT_EQ(pie->sliceAtPoint({90, 170}), std::optional<std::size_t>(0));
  // Straight right of the centre is screen angle 0, which is 3 pi/2 clockwise from the start at
  // the bottom and so falls in the second slice, pi/2 to 2 pi. The point before it lies just left
  // of straight down, barely past the start, hence slice 0.
  EXPECT_EQ(pie->sliceAtPoint({170, 100}), std::optional<std::size_t>(1));
  EXPECT_FALSE(pie->sliceAtPoint({100, 100})) << "the hole selects nothing";
  EXPECT_FALSE(pie->sliceAtPoint({199, 199})) << "outside the pie";

  // Drops "finished", so that the list compared below holds the touches alone.
  data->calls.clear();
  pie->setUserInteractionEnabled(false);
  pie->touch(inside(*pie, 1));
  EXPECT_TRUE(data->calls.empty()) << "touches are on only when the view takes them";
  pie->setUserInteractionEnabled(true);
  pie->touch(inside(*pie, 1));
  EXPECT_EQ(pie->selectedIndex(), std::optional<std::size_t>(1));
  // A second touch on the selected slice takes the selection back. The delegate is told but not
  // asked: the list below has no second "should 1".
  pie->touch(inside(*pie, 1));
  EXPECT_FALSE(pie->selectedIndex());
  data->allow = false;
  EXPECT_FALSE(pie->setSliceSelectedAtIndex(0)) << "selecting from code asks too";
  EXPECT_EQ(data->calls, (std::vector<std::string>{"should 1", "did 1", "deselected 1", "should 0"}));
  // Clearing returns the view to its state before the first load, with the placeholder showing.
  pie->clearSlices();
  EXPECT_TRUE(pie->slices().empty());
  EXPECT_TRUE(pie->isPlaceholderShown());
}

TEST(PieLegendTest, RowsLayTheirBarAndPercentByTheShare) {
  struct Case {
    double percent;
    std::string text;
    double bar;
    bool inside;
  };
  // `percent` is a fraction and the bar is 110 wide at a full share: 0.123 gives 13.53. An empty
  // share keeps a sliver of 0.5 instead of no bar. The text drops a zero decimal, so 1 reads
  // "100%" but 0.123 reads "12.3%".
  for (const auto& c : {Case{1, "100%", 110, true}, Case{0, "0%", 0.5, false}, Case{0.123, "12.3%", 110 * 0.123, false}}) {
    SCOPED_TRACE(c.text);
    MZPieListCell cell;
    MZPieItemData slice{"页", 7, c.percent, platform::Color::rgb255(1, 2, 3), "PV"};
    cell.setViewsByData(slice, {260, 55}, false);
    EXPECT_EQ(cell.percentLabel->text(), c.text);
    EXPECT_DOUBLE_EQ(cell.colorLabel->frame().width(), c.bar);
    EXPECT_EQ(cell.valueLabel->text(), "PV: 7");
    // The percent is white where it lies on the bar, as at the full share, and must not be white
    // in the two cases where it stands beside it.
    EXPECT_EQ(cell.percentLabel->textColor() == platform::Color::whiteColor(), c.inside);
  }
}

namespace {

// The first three arguments follow the slices of the sex pie, with male at index 1 and unknown at
// index 2; the reply's own key order plays no part.
json info(int female, int male, int unknown, int order, int notOrder) {
  return {{"response", {{"male_fans", male}, {"female_fans", female}, {"order_fans", order}, {"not_order_fans", notOrder},
                        {"unknown_fans", unknown}, {"weixin_fans", 0}, {"mobile_fans", 0}}}};
}

class FanPiesTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    // Set before anything is laid out, because the tests compare frames in absolute points for a
    // 320 x 568 screen.
    platform::Screen::main().setSize({320, 568});
    showNavigationStack();
  }
  void TearDown() override {
    // The main screen is shared by the whole process, so the old size is put back for the tests
    // that follow.
    platform::Screen::main().setSize(size);
    AccountTest::TearDown();
  }
  // Makes a new screen on each call. What a second visit shows before its reply therefore comes
  // from the store, not from the earlier object.
  std::shared_ptr<MZFanBasicInfoController> open() {
    screen = std::make_shared<MZFanBasicInfoController>();
    push(screen);
    return screen;
  }
  // Read while the fixture is constructed, which is before SetUp() changes the size.
  platform::Size size = platform::Screen::main().bounds().size;
  std::shared_ptr<MZFanBasicInfoController> screen;
  std::vector<std::string> toastTexts;
};

}  // namespace

TEST_F(FanPiesTest, APieOfOneDominantSliceOpensTheLegendOnATouch) {
  http->on("POST", kInfo).json(info(1, 1, 98, 95, 5)).once();
  open();
  auto& sex = *screen->sexFlowPieChart;
  // Both pies have a slice above 0.9: 98 of 1 + 1 + 98, and 95 of 95 + 5. Action 2 then makes a
  // touch open the legend instead of selecting a slice.
  EXPECT_EQ(screen->sexChartAction, 2);
  EXPECT_EQ(screen->behaviorChartAction, 2);
  EXPECT_FLOAT_EQ(static_cast<float>(screen->sexFlowSlices[2].percent), 0.98f);
  mztest::ui::advance(PieChartView::kAnimationDuration);
  EXPECT_EQ(screen->centreTexts(sex)[3], MZFanBasicInfoController::kPrompt);
  // 31 + 258 + 31 = 320: the pie is centred across the screen.
  EXPECT_EQ(sex.frame(), platform::Rect(31, 36, 258, 258));
  // Even the one-percent slice opens the legend, and nothing gets selected on the way.
  sex.touch(inside(sex, 0));
  EXPECT_FALSE(sex.selectedIndex());
  ASSERT_TRUE(screen->listController);
  auto legend = screen->listController;
  EXPECT_EQ(legend->pieTitle, "粉丝性别统计");
  EXPECT_EQ(legend->pieItemsArray.size(), 3u);
  // Centred both ways: 30 + 260 + 30 = 320 and 174 + 220 + 174 = 568.
  EXPECT_EQ(legend->pieTableView->frame(), platform::Rect(30, 174, 260, 220));
  EXPECT_EQ(legend->pieTableView->separatorStyle(), platform::TableSeparatorStyle::None);
  EXPECT_TRUE(legend->view()->superview());
  EXPECT_TRUE(legend->dismissTap->perform({40, 200}, legend->pieTableView)) << "a tap on the list closes it too";
  EXPECT_FALSE(legend->view()->superview());
}

TEST_F(FanPiesTest, OtherwiseTheLargestSliceIsSelectedAfterTheDrawing) {
  http->on("POST", kInfo).json(info(10, 30, 60, 90, 10)).once();
  open();
  auto& sex = *screen->sexFlowPieChart;
  EXPECT_EQ(screen->sexChartAction, 0);
  EXPECT_EQ(screen->behaviorChartAction, 0) << "0.9 is not above 0.9";
  EXPECT_EQ(screen->centreTexts(sex), (std::vector<std::string>{"未知", "60.0%", "人数: 60", ""}));
  // Touches stay off until the default selection is made, though the centre already names the
  // largest slice.
  EXPECT_FALSE(sex.isUserInteractionEnabled());
  // Drawn again from a known time: the drawing ends after 0.5 s, the selection 0.1 s later.
  mztest::ui::advance(1);
  screen->showModel();
  EXPECT_FALSE(sex.selectedIndex());
  // 0.55 s falls between the end of the drawing at 0.5 s and the selection at 0.6 s; the next 0.1
  // s goes past it to 0.65 s.
  mztest::ui::advance(0.55);
  EXPECT_FALSE(sex.selectedIndex());
  mztest::ui::advance(0.1);
  EXPECT_EQ(sex.selectedIndex(), std::optional<std::size_t>(2));
  EXPECT_TRUE(sex.isUserInteractionEnabled());
  EXPECT_FALSE(screen->defaultSexSelected);
  // Touching another slice moves the selection there; touching it again leaves none, and the
  // prompt returns in the fourth text.
  sex.touch(inside(sex, 1));
  EXPECT_EQ(screen->centreTexts(sex), (std::vector<std::string>{"男", "30.0%", "人数: 30", ""}));
  sex.touch(inside(sex, 1));
  EXPECT_EQ(screen->centreTexts(sex)[3], MZFanBasicInfoController::kPrompt);
  EXPECT_EQ(MZPieSlices::largest({{"a", 5}, {"b", 5}}), 0u) << "ties go to the first";
}

TEST_F(FanPiesTest, AFailedFetchShowsTheNoDataState) {
  http->on("POST", kInfo).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  open();
  EXPECT_EQ(toastTexts, std::vector<std::string>{"稍后再试"});
  // One request feeds both pies, so its failure empties both.
  for (auto* pie : {screen->sexFlowPieChart.get(), screen->behaviorFlowPieChart.get()}) {
    EXPECT_EQ(screen->centreTexts(*pie)[3], MZFanBasicInfoController::kNoData);
    EXPECT_TRUE(pie->isPlaceholderShown());
  }
}

TEST_F(FanPiesTest, CountsThatAddUpToZeroLeaveThePiesAsTheyWereDrawn) {
  const std::vector<std::string> blank(4, "");
  // Nothing drawn before: nothing is drawn now, and the hole says nothing (no "暂无数据").
  http->on("POST", kInfo).json(info(0, 0, 0, 0, 0)).once();
  open();
  mztest::ui::advance(1);
  for (auto* pie : {screen->sexFlowPieChart.get(), screen->behaviorFlowPieChart.get()}) {
    EXPECT_TRUE(pie->slices().empty());
    EXPECT_EQ(screen->centreTexts(*pie), blank);
    // With no slices there is no default selection to turn the touches on.
    EXPECT_FALSE(pie->isUserInteractionEnabled());
  }
  EXPECT_TRUE(toastTexts.empty());
  nav->popViewController(false);
  settle();

  // Counts of this hour are stored; opened again, the pies are drawn from them at once, and the
  // server's zeros that follow change nothing of the drawing, its chosen slice or its touches.
  http->on("POST", kInfo).json(info(10, 30, 60, 90, 10)).once();
  open();
  nav->popViewController(false);
  settle();
  http->on("POST", kInfo).json(info(0, 0, 0, 0, 0)).once();
  open();
  mztest::ui::advance(1);
  auto& sex = *screen->sexFlowPieChart;
  // The model already holds the server's zeros while the pies still draw the stored counts. The
  // centre texts must therefore come from the drawn slices; taken from the model they would read
  // zero here.
  EXPECT_EQ(screen->fanInfoModel->female_fans, 0);
  EXPECT_EQ(sex.slices().size(), 3u);
  EXPECT_EQ(sex.selectedIndex(), std::optional<std::size_t>(2));
  EXPECT_EQ(screen->centreTexts(sex), (std::vector<std::string>{"未知", "60.0%", "人数: 60", ""}));
  EXPECT_EQ(screen->centreTexts(*screen->behaviorFlowPieChart),
            (std::vector<std::string>{"已购买粉丝", "90.0%", "人数: 90", ""}));
  ASSERT_TRUE(sex.isUserInteractionEnabled());
  sex.touch(inside(sex, 1));
  EXPECT_EQ(screen->centreTexts(sex), (std::vector<std::string>{"男", "30.0%", "人数: 30", ""}))
      << "a touch on the drawing finds the slice it shows";
}

// Whatever makes a reply unreadable, the pies say so in the same words and show no data.
TEST_F(FanPiesTest, EveryUnreadableReplySaysTheDataCouldNotBeHad) {
  // Each entry scripts the screen's next request. The 500 with well-formed counts shows that the
  // status decides before the body is used.
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> reply;
  } cases[] = {
      {"a list", [](auto& s) { s.json(json::array({1, 2, 3})); }},
      {"a null response", [](auto& s) { s.json({{"response", nullptr}}); }},
      {"a text response", [](auto& s) { s.json({{"response", "x"}}); }},
      {"status 500 with counts", [](auto& s) { s.json(info(1, 2, 3, 4, 5), 500); }},
      {"status 500 with nothing", [](auto& s) { s.reply(500, "text/plain", ""); }},
      {"a page", [](auto& s) { s.reply(200, "text/html", "<html></html>"); }},
      {"nothing", [](auto& s) { s.reply(200, "application/json", ""); }},
      {"cut short", [](auto& s) { s.reply(200, "application/json", "{\"response\": {\"male_fans\""); }},
  };
  // A reply of this hour is stored and shown first; the unreadable one that follows still says so.
  http->on("POST", kInfo).once().json(info(10, 30, 60, 90, 10));
  open();
  nav->popViewController(false);
  settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass expects exactly one toast, so those of the pass before are dropped.
    toastTexts.clear();
    c.reply(http->on("POST", kInfo).once());
    open();
    EXPECT_EQ(toastTexts, std::vector<std::string>{"获取数据失败"});
    // Unlike a reply of zeros, an unreadable one also removes the pies already drawn from the
    // store.
    for (auto* pie : {screen->sexFlowPieChart.get(), screen->behaviorFlowPieChart.get()}) {
      EXPECT_EQ(screen->centreTexts(*pie)[3], MZFanBasicInfoController::kNoData);
      EXPECT_TRUE(pie->isPlaceholderShown());
    }
    nav->popViewController(false);
    settle();
  }
}
