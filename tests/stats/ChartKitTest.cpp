/*
 * Checks the shared chart parts: slice colours, the tip bubble, date labels and the base
 * controller's way of opening pages. The colour and date checks call static functions with tables
 * of cases. The tip is measured first by its frames and picture settings, then rendered to an
 * image and sampled by pixel, because right frames alone do not show how the bubble stretches.
 * Only the last test needs the account fixture and a navigation stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/ScreenLookup.h"
#include "stats/MZChartKit.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZWebViewController.h"

namespace {

// Splits 0xRRGGBB into its bytes: 0xBA3440 becomes 186, 52, 64.
platform::Color hex(std::uint32_t rgb) {
  return platform::Color::rgb255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

TEST(ChartPaletteTest, ThePaletteFollowsTheNumberOfSlicesAndWraps) {
  struct Case {
    std::uint64_t total, index;
    std::uint32_t colour;
  };
  // Cases are written total first, while colorForSlice() takes the index first. Total 8 ends on
  // 0xBA3440 at index 7 and wraps to 0x386CDB at 8; total 12 reaches the same pair at 16 and 17,
  // so it uses a longer palette. A total of 0 still gives a colour.
  for (const auto& c : {Case{8, 7, 0xBA3440}, Case{9, 2, 0x5793F3}, Case{11, 11, 0xBA3440}, Case{12, 16, 0xBA3440},
                        Case{12, 17, 0x386CDB}, Case{0, 2, 0x5ACA23}, Case{8, 8, 0x386CDB}, Case{12, 3, 0x66A0FE}}) {
    SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.index));
    EXPECT_EQ(MZStatisticBaseController::colorForSlice(c.index, c.total), hex(c.colour));
  }
}

TEST(ChartTipTest, TheTipIsSizedByItsWidestLineAndLaysOutOneLinePer20Points) {
  const auto helvetica = platform::Font::named("Helvetica", 12);
  auto tip = MZChartTipView::initWithTitles({"a", "bb", "ccc"});
  const double widest = platform::FontMetrics::width("ccc", helvetica);
  // The 10 is a margin of 5 on either side, which is why the labels start at x = 5. Height is 20
  // per line, so three lines make 60.
  EXPECT_DOUBLE_EQ(tip->frame().width(), widest + 10);
  EXPECT_DOUBLE_EQ(tip->frame().height(), 60);
  const auto labels = tip->labels();
  ASSERT_EQ(labels.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(labels[i]->frame(), platform::Rect(5, 20.0 * i, widest, 20));
    // With plain titles the first line is centred as a heading and the rest are left-aligned;
    // items state their own alignment instead.
    EXPECT_EQ(labels[i]->textAlignment(), i == 0 ? platform::TextAlignment::Center : platform::TextAlignment::Left);
  }
  EXPECT_EQ(tip->subviews().front(), tip->backgroundImageView) << "the bubble lies under the lines";
  EXPECT_EQ(tip->backgroundImageView->frame(), platform::Rect(0, 0, widest + 10, 60));

  // Without lines only the margins remain: width 0 + 10, height 0.
  auto empty = MZChartTipView::initWithTitles({});
  EXPECT_EQ(empty->frame(), platform::Rect(0, 0, 10, 0));
  EXPECT_TRUE(empty->labels().empty());

  // Each item brings its own font; the widest line decides whatever its font.
  auto items = MZChartTipView::initWithItems({{"small", platform::Font::system(12), platform::TextAlignment::Center},
                                              {"big", platform::Font::system(40), platform::TextAlignment::Right}});
  EXPECT_DOUBLE_EQ(items->frame().width(), platform::FontMetrics::width("big", platform::Font::system(40)) + 10);
  EXPECT_EQ(items->labels()[1]->textAlignment(), platform::TextAlignment::Right);
}

TEST(ChartTipTest, ATipFlipsLeftOfThePointNearTheRightEdgeAndATapRemovesIt) {
  auto host = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 300));
  auto tip = MZChartTipView::initWithTitles({"2016/3/1", "营收 12"});
  const double width = tip->frame().width();
  tip->placeAt(100, 37, 320);
  // The tip starts one point to the right of the touched x: 100 gives 101. The y is taken as it
  // is.
  EXPECT_EQ(tip->frame(), platform::Rect(101, 37, width, 40));
  EXPECT_EQ(tip->backgroundImageName, "angleLeft");
  EXPECT_EQ(tip->backgroundCapInsets, (platform::EdgeInsets{13, 6, 2, 2}));
  // Placed on the right, the tip would end at 322, beyond 320, so it goes to the left and ends one
  // point before the touched x. With a width of 80, x is 241 and the tip spans 160 to 240.
  tip->placeAt(320 - width + 1, 36, 320);
  EXPECT_DOUBLE_EQ(tip->frame().minX(), 320 - width + 1 - width - 1);
  EXPECT_EQ(tip->backgroundImageName, "angleRight");
  // The 6 and the 2 change places along with the picture, so the wider unstretched part stays on
  // the pointer's side.
  EXPECT_EQ(tip->backgroundCapInsets, (platform::EdgeInsets{13, 2, 2, 6}));

  host->addSubview(tip);
  EXPECT_TRUE(platform::screen::tapView(*tip));
  // The tap takes the tip off its host; the local pointer keeps it alive for this check.
  EXPECT_EQ(tip->superview(), nullptr);
}

// The bubble as drawn: it holds its longest line to the end, its pointer stays a small point at
// the top of the side facing the point however tall the tip, and nothing of it shows below that.
TEST(ChartTipTest, TheBubbleHoldsItsLinesAndPointsAtThePointFromItsTopCorner) {
  struct Case {
    const char* name;
    double x;  // the touched point
    bool pointsLeft;
  };
  for (const auto& c : {Case{"right of the point", 20, true}, Case{"left of the point", 300, false}}) {
    SCOPED_TRACE(c.name);
    auto host = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 120));
    // On a white host any pixel the bubble leaves uncovered reads bright, which is what dark()
    // tells apart.
    host->setBackgroundColor(platform::Color::whiteColor());
    auto tip = MZChartTipView::initWithTitles({"2026/11/23-11/28", "新增粉丝(日均) 10"});
    tip->placeAt(c.x, 10, 320);
    host->addSubview(tip);
    ASSERT_DOUBLE_EQ(tip->frame().height(), 40);
    const auto picture = host->renderImage(2);
    // The picture is rendered at scale 2, so points are doubled to find the pixel: (5.5, 19.5) is
    // read at (11, 39).
    auto dark = [&](double x, double y) { return picture->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)).red < 0.5; };
    const auto f = tip->frame();
    // Half a point inside the edge facing the touched point: the left edge when the tip lies to
    // its right, otherwise the right edge.
    const double pointerSide = c.pointsLeft ? f.minX() + 0.5 : f.maxX() - 0.5;
    EXPECT_TRUE(dark(pointerSide, f.minY() + 7.5)) << "the pointer's tip, at the top of the side facing the point";
    EXPECT_FALSE(dark(pointerSide, f.minY() + 30)) << "no pointer stretched down the side";
    // Between the two lines, at either end of the space the lines are laid in: the bubble.
    EXPECT_TRUE(dark(f.minX() + 5.5, f.minY() + 19.5));
    EXPECT_TRUE(dark(f.maxX() - 5.5, f.minY() + 19.5));
  }
}

TEST(ChartDatesTest, TooltipDatesAreSingleDaysInTheWeekAndRangesOtherwise) {
  const std::vector<std::string> dates = {"20160223", "20160301", "20160308", "20151229", "20160105", "bad", "20160110"};
  struct Case {
    std::size_t index;
    bool week;
    std::string shown, mark;
  };
  // Outside the week view a label runs from its own date to the next in the list: index 1 gives
  // 3/1 to 3/8. The end repeats the year only when it differs, as at index 3. Index 6 is the last,
  // so it stays a single day without a mark. At index 4 the unreadable next date is shown as it
  // came, and the mark remains.
  for (const auto& c : {Case{1, true, "2016/3/1", ""}, Case{1, false, "2016/3/1-3/8", "(日均)"},
                        Case{3, false, "2015/12/29-2016/1/5", "(日均)"}, Case{6, false, "2016/1/10", ""},
                        Case{6, true, "2016/1/10", ""}, Case{4, false, "2016/1/5-bad", "(日均)"}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(MZChartScreen::dateForIndex(dates, c.index, c.week), c.shown);
    EXPECT_EQ(MZChartScreen::dayAverageMark(c.index, dates.size(), c.week), c.mark);
  }
  EXPECT_EQ(MZChartScreen::xLabelDate("20160301"), "3月1日");
  EXPECT_EQ(MZChartScreen::xLabelDate("2016"), "2016") << "a date that does not parse is shown as it came";
  // An empty list gives an empty label even for index 0.
  EXPECT_EQ(MZChartScreen::dateForIndex({}, 0, true), "");
}

namespace {

class ChartBaseTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    MZWebViewController::registerScreens();
    showNavigationStack();
  }
};

}  // namespace

TEST_F(ChartBaseTest, PagesArePushedOnlyOnTheHandedOverNavigationController) {
  auto screen = std::make_shared<MZStatisticBaseController>();
  // Loads the view first, so the missing navigation controller is the one thing that keeps the
  // page from opening. The count of 1 is the stack's root.
  screen->view();
  screen->pushH5Controller("http://127.0.0.1/page");
  settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "not opened by the container: nothing to push on";

  http->on("GET", "/page").reply(200, "text/html; charset=utf-8", "<title>页</title>").once();
  // The same screen and the same call now succeed, which shows that the controller is looked up at
  // each push.
  screen->navController = nav;
  screen->pushH5Controller("http://127.0.0.1/page");
  settle();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
}
