#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

std::shared_ptr<LineChartSeries> series(std::vector<double> values, Color color = Color::redColor()) {
  auto s = std::make_shared<LineChartSeries>();
  s->color = color;
  s->itemCount = values.size();
  s->valueAt = [values](std::size_t i) { return values[i]; };
  return s;
}

// A 200 x 120 chart without labels or margin: the plot is the whole view, so the numbers are plain.
std::shared_ptr<LineChartView> bareChart() {
  auto chart = std::make_shared<LineChartView>(Rect(0, 0, 200, 120));
  chart->setShowsLabels(false);
  chart->setShowsCoordinateAxis(false);
  chart->setChartMargin(0);
  return chart;
}

struct Touched : LineChartDelegate {
  std::vector<std::pair<std::size_t, double>> calls;
  void lineChartTouchedPoint(Point, std::size_t index, double x) override { calls.emplace_back(index, x); }
};

}  // namespace

TEST(LineChartView, PointsStandAtColumnCentresOnAScaleFromZeroToTheLargestValue) {
  auto chart = bareChart();
  chart->setChartData({series({0, 50, 100, 25})});
  chart->strokeChart(false);
  const auto points = chart->pointsOf(0);
  ASSERT_EQ(points.size(), 4u);
  const double xs[] = {25, 75, 125, 175};
  const double ys[] = {120, 60, 0, 90};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(points[i].x, xs[i]) << i;
    EXPECT_DOUBLE_EQ(points[i].y, ys[i]) << i;
  }

  // Labels and margin take their room on the left and at the bottom.
  auto labelled = std::make_shared<LineChartView>(Rect(0, 0, 300, 200));
  labelled->setChartMargin(20);
  const Rect plot = labelled->plotRect();
  EXPECT_EQ(plot, Rect(20 + LineChartView::kYLabelWidth, 20, 300 - 40 - LineChartView::kYLabelWidth,
                       200 - 40 - LineChartView::kXLabelHeight));
}

TEST(LineChartView, ScalesAndLabelsForUnusualData) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double yMin, yMax;
    std::vector<std::string> yLabels;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"all zero: a range of one", {0, 0, 0}, 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {"negative values lower the floor", {-10, 10}, -10, 10, {"-10", "-6", "-2", "2", "6", "10"}},
      {"a value that is no number reads as zero", {nan, 5}, 0, 5, {"0", "1", "2", "3", "4", "5"}},
      {"no values", {}, 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
  };
  for (const auto& c : cases) {
    auto chart = std::make_shared<LineChartView>(Rect(0, 0, 200, 120));
    chart->setChartData({series(c.values)});
    EXPECT_EQ(chart->yMinimum(), c.yMin) << c.name;
    EXPECT_EQ(chart->yMaximum(), c.yMax) << c.name;
    std::vector<std::string> texts;
    for (const auto& label : chart->yLabels()) texts.push_back(label.text);
    EXPECT_EQ(texts, c.yLabels) << c.name;
    for (const auto& p : chart->pointsOf(0)) EXPECT_TRUE(std::isfinite(p.y)) << c.name;
  }
}

TEST(LineChartView, DrawnAndEmptyStatesFollowStrokesAndUpdates) {
  auto chart = bareChart();
  EXPECT_FALSE(chart->hasDrawn());
  chart->setChartData({series({1, 2, 3})});
  EXPECT_FALSE(chart->hasDrawn());
  EXPECT_EQ(chart->displayedText(), "chart (not drawn)");

  chart->strokeChart(false);
  EXPECT_TRUE(chart->hasDrawn());
  chart->setEmpty(true);
  EXPECT_EQ(chart->displayedText(), "chart (empty)");
  chart->updateChartData({series({4, 5, 6})});
  EXPECT_FALSE(chart->isEmpty());  // an update clears the flag
  chart->setEmpty(true);
  chart->strokeChart(true);
  EXPECT_FALSE(chart->isEmpty());  // and so does a stroke
  EXPECT_TRUE(chart->hasDrawn());
}

TEST(LineChartView, AnimationsRunOnTheLoopClock) {
  auto chart = bareChart();
  auto line = series({0, 100});
  chart->setChartData({line});
  chart->strokeChart(true);
  EXPECT_DOUBLE_EQ(chart->strokeProgress(), 0);
  mztest::ui::advance(LineChartView::kStrokeDuration / 2);
  EXPECT_DOUBLE_EQ(chart->strokeProgress(), 0.5);
  mztest::ui::advance(LineChartView::kStrokeDuration);
  EXPECT_DOUBLE_EQ(chart->strokeProgress(), 1);

  // An update moves each point from where it stood to its new place; the scale is the new data's.
  chart->updateChartData({series({100, 100})});
  auto drawn = chart->drawnPointsOf(0);
  EXPECT_DOUBLE_EQ(drawn[0].y, 120);  // still at 0
  mztest::ui::advance(LineChartView::kUpdateDuration / 2);
  drawn = chart->drawnPointsOf(0);
  EXPECT_DOUBLE_EQ(drawn[0].y, 60);  // half way to 100
  mztest::ui::advance(LineChartView::kUpdateDuration);
  EXPECT_EQ(chart->drawnPointsOf(0), chart->pointsOf(0));
}

TEST(LineChartView, ShowingASubsetKeepsTheScaleAndTheData) {
  auto chart = bareChart();
  auto low = series({10, 20}, Color::redColor());
  auto high = series({100, 200}, Color::black());
  low->lineWidth = high->lineWidth = 3;
  chart->setChartData({low, high});
  chart->strokeChart(false);
  const auto before = chart->pointsOf(0);

  chart->showOnly({low});
  EXPECT_TRUE(chart->isShown(*low));
  EXPECT_FALSE(chart->isShown(*high));
  EXPECT_EQ(chart->yMaximum(), 200);
  EXPECT_EQ(chart->pointsOf(0), before);
  EXPECT_EQ(chart->displayedText(), "chart; line 1: 10 20");

  // The hidden line leaves no pixel and the shown one does, at the middles of their segments:
  // (50, 114)-(150, 108) for the low line, (50, 60)-(150, 0) for the high one.
  auto image = chart->renderImage(1);
  EXPECT_EQ(image->pixel(100, 30).alpha8(), 0);
  EXPECT_EQ(image->pixel(100, 111), Color::redColor());

  // Hidden series stay hidden through an update.
  chart->updateChartData({low, high});
  EXPECT_FALSE(chart->isShown(*high));
}

TEST(LineChartView, TheAreaUnderTheLineIsFilledAndAPartialStrokeStopsAtItsReach) {
  auto chart = bareChart();
  chart->setFillsArea(true);
  chart->setAreaColor(Color{0, 0, 1, 1});
  // The line runs at y = 60 over the first three columns, then rises to the top.
  chart->setChartData({series({50, 50, 50, 100})});
  chart->strokeChart(true);
  mztest::ui::advance(LineChartView::kStrokeDuration / 2);
  auto image = chart->renderImage(1);
  EXPECT_EQ(image->pixel(50, 100), (Color{0, 0, 1, 1}));  // under the drawn half
  EXPECT_EQ(image->pixel(150, 100).alpha8(), 0);         // the other half is not drawn yet
  EXPECT_EQ(image->pixel(50, 20).alpha8(), 0);            // above the line
}

TEST(LineChartView, ATouchReportsTheNearestPointAndMovesTheIndicator) {
  auto chart = bareChart();
  auto delegate = std::make_shared<Touched>();
  chart->setDelegate(delegate);
  chart->touch({10, 10});
  EXPECT_TRUE(delegate->calls.empty());  // no points yet

  chart->setChartData({series({1, 2, 3, 4})});
  chart->strokeChart(false);
  for (double x : {-30.0, 10.0, 74.0, 101.0, 199.0, 500.0}) chart->touch({x, 50});
  const std::vector<std::pair<std::size_t, double>> expected = {{0, 25}, {0, 25}, {1, 75}, {2, 125}, {3, 175}, {3, 175}};
  EXPECT_EQ(delegate->calls, expected);
  EXPECT_EQ(chart->touchIndicator()->frame(), Rect(174.5, 0, 1, 120));

  // The screens hide the indicator with an empty frame.
  chart->touchIndicator()->setFrame(Rect());
  EXPECT_TRUE(chart->touchIndicator()->frame().isEmpty());
}

// Labels under a chart of the phone's width: when one is wider than its column, every label is
// drawn by one smaller font, so each shows whole, with room between neighbours; labels that fit
// keep the labels' size.
TEST(LineChartView, XLabelsShareOneSizeThatLeavesRoomBetweenNeighbours) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    bool smaller;
  };
  const std::vector<Case> cases = {
      {"a month of dates", {"11月13日", "11月18日", "11月23日", "11月28日", "12月3日", "12月8日", "9日"}, true},
      {"a week of days", {"3日", "4日", "5日", "6日", "7日", "8日", "9日"}, false},
      {"one label too wide", {"1", "2", "2026年12月13日", "4"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = std::make_shared<LineChartView>(Rect(0, 0, 320, 200));
    chart->setChartMargin(20);
    chart->setXLabels(c.labels);
    chart->setChartData({series(std::vector<double>(c.labels.size(), 1))});
    const auto labels = chart->xLabelFrames();
    ASSERT_EQ(labels.size(), c.labels.size());
    double lastRight = -1e9;
    for (const auto& label : labels) {
      SCOPED_TRACE(label.text);
      EXPECT_EQ(label.font.pointSize, labels[0].font.pointSize) << "one size";
      const auto layout = FontMetrics::layout(label.text, label.font, label.frame.width(), 1);
      ASSERT_EQ(layout.lines.size(), 1u);
      EXPECT_EQ(layout.lines[0], label.text) << "not cut";
      // Centred text: where it starts and ends.
      const double width = layout.widths[0];
      const double left = label.frame.midX() - width / 2;
      EXPECT_GE(left - lastRight, LineChartView::kXLabelGap);
      lastRight = left + width;
    }
    EXPECT_GE(labels[0].font.pointSize, LineChartView::kLabelFontSize / 2);
    EXPECT_EQ(labels[0].font.pointSize < LineChartView::kLabelFontSize, c.smaller);
  }
}

TEST(LineChartView, TheTextDisplayListsTheLabelsAndEveryShownLine) {
  auto root = std::make_shared<ViewController>();
  mztest::ui::showInWindow(root);
  auto chart = std::make_shared<LineChartView>(Rect(0, 0, 320, 200));
  chart->setXLabels({"3月4日", "3月5日"});
  chart->setChartData({series({1.5, 2}), series({3, 4})});
  chart->strokeChart(false);
  root->view()->addSubview(chart);
  const auto screen = screen::ScreenText::capture();
  bool found = false;
  for (const auto& line : screen.lines) found = found || line.find("chart [3月4日 3月5日]; line 1: 1.5 2; line 2: 3 4") != std::string::npos;
  EXPECT_TRUE(found);
}

namespace {
struct Chooser : PopoverMenuDelegate {
  std::vector<std::size_t> chosen;
  bool dismissOnChoice = true;
  void popoverMenuDidChoose(PopoverMenu& menu, std::size_t index) override {
    chosen.push_back(index);
    if (dismissOnChoice) menu.dismiss();
  }
};
}  // namespace

TEST(PopoverMenu, ItemsStackInTheFrameAndReportTheChosenIndex) {
  auto host = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto chooser = std::make_shared<Chooser>();
  std::weak_ptr<PopoverMenu> weak;
  {
    auto menu = std::make_shared<PopoverMenu>(Rect(175, 57, 135, 85),
                                              std::vector<PopoverMenuItem>{{"添加商品", nullptr}, {"推广店铺", nullptr}});
    menu->setDelegate(chooser);
    menu->showInView(host);
    weak = menu;
  }
  auto menu = weak.lock();
  ASSERT_TRUE(menu);  // the host holds it while shown
  ASSERT_TRUE(menu->isShown());
  EXPECT_EQ(menu->frame(), Rect(175, 57, 135, 85));
  ASSERT_EQ(menu->itemButtons().size(), 2u);
  EXPECT_EQ(menu->itemButtons()[0]->frame(), Rect(0, 0, 135, 42.5));
  EXPECT_EQ(menu->itemButtons()[1]->frame(), Rect(0, 42.5, 135, 42.5));
  EXPECT_EQ(menu->itemButtons()[1]->currentTitle(), "推广店铺");
  EXPECT_EQ(menu->cover()->frame(), host->bounds());
  // The rows lie in the shown menu: a finger reaches them through it.
  for (const auto& row : menu->itemButtons()) EXPECT_EQ(row->superview(), menu);

  menu.reset();
  ASSERT_TRUE(mztest::ui::tap(*weak.lock()->itemButtons()[1]));
  EXPECT_EQ(chooser->chosen, std::vector<std::size_t>{1});
  EXPECT_TRUE(weak.expired());  // dismissed inside the choice, and freed afterwards
  EXPECT_TRUE(host->subviews().empty());
}

TEST(PopoverMenu, ATapBesideTheMenuClosesItAndShowingAgainKeepsOneCopy) {
  auto host = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto menu = std::make_shared<PopoverMenu>(Rect(10, 10, 100, 60), std::vector<PopoverMenuItem>{{"一", nullptr}});
  menu->showInView(host);
  menu->showInView(host);
  EXPECT_EQ(host->subviews().size(), 2u);  // one cover, one menu
  ASSERT_TRUE(mztest::ui::tap(*menu->cover()));
  EXPECT_FALSE(menu->isShown());
  EXPECT_TRUE(host->subviews().empty());
}
