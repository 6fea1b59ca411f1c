/*
 * Checks the small line chart of the overview, which loads the month's fund detail itself, takes
 * the first seven points, and chooses between a fresh drawing and an update from what it showed
 * before. The loading tests script one reply and create the chart, while later states are set by
 * replacing fundDetailModel and calling reloadChart(). The last test places a notice banner's icon
 * and text by the text's width.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/FontMetrics.h"
#include "stats/MZOverviewLineChart.h"
#include "stats/MZStatisticService.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using nlohmann::json;
const std::string kFund = "/gw/oauthentry/" + std::string(MZStatisticService::kFundDetail.path);

// A fund detail of n days from 2015-03-04, day i paying i * 10.
json fundReply(int n) {
  json points = json::array();
  // Every amount ends in .5, so day 6 pays 60.5, which becomes the axis maximum when seven days
  // are drawn.
  for (int i = 0; i < n; ++i) points.push_back({{"date", "201503" + std::string(i + 4 < 10 ? "0" : "") + std::to_string(i + 4)}, {"pay", std::to_string(i * 10) + ".5"}});
  return {{"response", {{"avg_pay", "1"}, {"max_pay", "2"}, {"pay_amount", "3"}, {"point_list", points.dump()}}}};
}

class OverviewChartTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Making the chart starts its request; settling lets the reply arrive before a test looks at it.
  std::shared_ptr<MZOverviewLineChart> made() {
    auto chart = MZOverviewLineChart::make(platform::Rect(0, 0, 300, 100));
    mztest::settle();
    return chart;
  }
};

}  // namespace

TEST_F(OverviewChartTest, DrawsTheFirstSevenDaysOfTheMonthFromTheServerThenFromTheStore) {
  http->on("POST", kFund).json(fundReply(30)).once();
  auto chart = made();
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(http->requests()[0].parameters()["interval"], "month");
  EXPECT_EQ(chart->dataArray, (std::vector<std::string>{"0.5", "10.5", "20.5", "30.5", "40.5", "50.5", "60.5"}));
  const auto& line = chart->lineChart();
  EXPECT_TRUE(line->hasDrawn());
  EXPECT_EQ(line->xLabels().front(), "3月4日");
  EXPECT_EQ(line->pointsOf(0).size(), 7u);
  EXPECT_DOUBLE_EQ(line->yMaximum(), 60.5);
  EXPECT_EQ(line->frame(), platform::Rect(0, 0, 300, 100));

  // Within the hour the stored reply draws a new chart without asking the server.
  auto again = made();
  EXPECT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(again->dataArray.size(), 7u);
}

TEST_F(OverviewChartTest, TheChartsStateDecidesBetweenDrawingAfreshAndUpdating) {
  http->on("POST", kFund).json(fundReply(6)).once();
  auto chart = made();
  const auto& line = chart->lineChart();
  EXPECT_TRUE(chart->dataArray.empty());  // six points are the empty state
  EXPECT_TRUE(line->hasDrawn());
  // The empty flag comes from updating a chart already drawn, so this first drawing without data
  // does not set it.
  EXPECT_FALSE(line->isEmpty());  // drawn empty at first, without the flag

  // Seven points are the fewest that are drawn; setting the model by hand needs no further reply.
  chart->fundDetailModel = MZStatisticService::dashboardFromReply<MZFundDetailModel>(fundReply(7)).value();
  chart->reloadChart();
  EXPECT_FALSE(line->isEmpty());
  EXPECT_EQ(line->pointsOf(0).size(), 7u);

  chart->fundDetailModel.reset();
  chart->reloadChart();
  EXPECT_TRUE(line->isEmpty()) << "drawn before and now empty: updated and flagged";
  EXPECT_EQ(line->displayedText(), "chart (empty)");

  chart->fundDetailModel = MZStatisticService::dashboardFromReply<MZFundDetailModel>(fundReply(8)).value();
  chart->reloadChart();
  EXPECT_FALSE(line->isEmpty()) << "data after the empty state is drawn afresh";
  EXPECT_DOUBLE_EQ(line->strokeProgress(), 1);  // without the animation
  EXPECT_EQ(line->pointsOf(0).size(), 7u);
}

TEST_F(OverviewChartTest, AFailedLoadShowsTheToastAndAnEmptyChart) {
  http->on("POST", kFund).fail(-1009, "offline").once();
  std::vector<std::string> toasts;
  MZServiceEnvironment::setToast([&toasts](const std::string& text) { toasts.push_back(text); });
  auto chart = made();
  // The toast shows the chart's own text, not the "offline" of the failed request.
  EXPECT_EQ(toasts, std::vector<std::string>{"获取数据失败"});
  EXPECT_FALSE(chart->fundDetailModel);
  EXPECT_TRUE(chart->dataArray.empty());
  EXPECT_TRUE(chart->lineChart()->hasDrawn());
}

TEST(OverviewChartDates, PointDatesBecomeMonthAndDay) {
  MZOverviewLineChart chart(platform::Rect(0, 0, 10, 10));
  EXPECT_EQ(chart.formatterDate("20150304"), "3月4日");
  EXPECT_EQ(chart.formatterDate("20151231"), "12月31日");
  // Input with separators, or empty, gives an empty text rather than a guess.
  EXPECT_EQ(chart.formatterDate("2015-03-04"), "");
  EXPECT_EQ(chart.formatterDate(""), "");
}

TEST(NoticeView, TheIconAndTextAreCentredWhenTheTextFitsAndStartAtTheLeftOtherwise) {
  struct Case {
    std::string text;
    bool fits;
  };
  for (const auto& c : {Case{"系统维护", true}, Case{std::string(60, 'W'), false}}) {
    MZNoticeView banner(platform::Rect(0, 0, 320, 34.5));
    banner.label()->setFont(platform::Font::system(12));
    banner.setImage("home_notice", platform::Rect(0, 9.5, 16, 16));
    banner.label()->setText(c.text);
    banner.viewLayout();
    // Measured with the label's own font, so the expected frames follow the platform's metrics
    // instead of fixed numbers.
    const double T = platform::FontMetrics::width(c.text, banner.label()->font());
    if (c.fits) {
      // Icon and text are centred as a pair and moved 2 right, with 5 between them: a text 48 wide
      // puts the icon at 130 and the label at 151. The icon's y is (34.5 - 16) / 2 = 9.25,
      // whatever the 9.5 given to setImage.
      const double x = 320 / 2.0 - (T + 16) / 2 + 2;
      EXPECT_EQ(banner.image()->frame(), platform::Rect(x, 9.25, 16, 16));
      EXPECT_EQ(banner.label()->frame(), platform::Rect(x + 16 + 5, 0, T, 34.5));
    } else {
      EXPECT_EQ(banner.image()->frame(), platform::Rect(0, 9.25, 16, 16));
      // The icon stays at the left edge and the label gets a fixed width of 294, however long the
      // text is.
      EXPECT_EQ(banner.label()->frame(), platform::Rect(19, 0, 320 - 16 - 10, 34.5));
    }
  }
}
