/*
 * Checks the small red dot and the orange markers, a plain dot or a count, that sit on a host
 * view. A factory picks the kind from a number, adds the marker to the host and returns a
 * controller through which the tests set values, show, hide, move and bounce it. Frames are in the
 * host's coordinates. Animated steps run on the test driver's clock, so time has to be advanced
 * between them.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZBadgeView.h"
#include "ui/MZNotificationCircleNumberView.h"
#include "ui/MZNotificationCirclePointView.h"
#include "ui/MZNotificationCircleView.h"

using namespace platform;

namespace {

// The factory reads the host at the time of the call, so a test can replace it between markers.
struct CircleFixture : ::testing::Test {
  std::shared_ptr<View> host = std::make_shared<View>(Rect(10, 10, 100, 40));
  std::shared_ptr<MZNotificationCircleView> make(long type, long location = 0) {
    return MZNotificationCircleView::notificationCircleViewWithType(type, location, host);
  }
  std::shared_ptr<MZNotificationCircleView> count() { return make(MZNotificationCircleView::kNumber); }
};

}  // namespace

TEST(MZBadgeViewTest, TheRedDotIsRoundClippedAndTagged) {
  MZBadgeView badge(Rect(20, 2, 8, 8));
  EXPECT_EQ(badge.layer().cornerRadius(), 4);
  EXPECT_TRUE(badge.clipsToBounds());
  EXPECT_EQ(badge.backgroundColor(), Color::systemRed());
  EXPECT_EQ(badge.tag(), 100099);
}

TEST_F(CircleFixture, TheFactoryPlacesEachKindInFrontOfTheHost) {
  struct Case {
    const char* name;
    long type;
    long location;
    Rect frame;
    bool hidden;
  };
  // The host is 100 x 40. A dot ends at the right edge, 100 - 8 = 92, and is centred at (40 - 8) /
  // 2 = 16. A count starts at 76, which leaves 24 points, the width it needs for "99+". An unknown
  // place falls back to the origin, and a count starts hidden because its value is 0.
  const std::vector<Case> cases{
      {"dot, top right", 0, 0, Rect(92, 0, 8, 8), false},
      {"dot, right centre", 0, 1, Rect(92, 16, 8, 8), false},
      {"dot, unknown place", 0, 5, Rect(0, 0, 8, 8), false},
      {"count, top right", 1, 0, Rect(76, 0, 18, 18), true},
      {"count, right centre", 1, 1, Rect(76, 11, 18, 18), true},
      {"count, unknown place", 1, -1, Rect(0, 0, 18, 18), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host = std::make_shared<View>(Rect(10, 10, 100, 40));
    // An earlier subview is there so that finding the marker last proves it was put in front.
    host->addSubview(std::make_shared<View>());
    auto circle = make(c.type, c.location);
    ASSERT_NE(circle, nullptr);
    auto marker = circle->circleView();
    ASSERT_EQ(host->subviews().back(), marker);
    EXPECT_EQ(marker->frame(), c.frame);
    EXPECT_EQ(marker->baseFrame(), Rect(0, 0, c.frame.width(), c.frame.height()));
    EXPECT_EQ(marker->isHidden(), c.hidden);
    EXPECT_EQ(marker->layer().cornerRadius(), c.frame.width() / 2);
    EXPECT_EQ(marker->backgroundColor(), Color::rgb255(255, 102, 0));
    EXPECT_EQ(marker->titleLabel()->font().pointSize, 9);
    EXPECT_EQ(circle->superview(), nullptr);  // the controller itself is never shown
  }

  host = std::make_shared<View>(Rect(0, 0, 100, 40));
  // An unknown kind gives null and leaves the host without a new subview; a missing host gives
  // null too.
  EXPECT_EQ(make(2), nullptr);
  EXPECT_TRUE(host->subviews().empty());
  EXPECT_EQ(MZNotificationCircleView::notificationCircleViewWithType(1, 0, nullptr), nullptr);
}

TEST_F(CircleFixture, TheCountShowsOnlyWhenPositiveAndWidensAboveNinetyNine) {
  auto circle = count();
  auto marker = circle->circleView();
  EXPECT_EQ(marker->currentTitle(), "0");

  struct Step {
    double value;
    std::string title;
    bool hidden;
    double width;
  };
  // The order crosses the limit of 99 in both directions, so the marker must shrink again as well
  // as grow. Zero and negative counts still set the title although they hide the marker, and 2.4
  // is shown as "2".
  const std::vector<Step> steps{
      {3, "3", false, 18},     {99, "99", false, 18}, {100, "99+", false, 24}, {250, "99+", false, 24},
      {7, "7", false, 18},     {0, "0", true, 18},    {-4, "-4", true, 18},    {2.4, "2", false, 18},
      {101, "99+", false, 24}, {-1, "-1", true, 18},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.value);
    circle->setValue(s.value);
    EXPECT_EQ(marker->currentTitle(), s.title);
    EXPECT_EQ(marker->isHidden(), s.hidden);
    // The left edge stays at 76, so 24 points of width end exactly at the host's right edge. The
    // frame has its final value before any time has passed.
    EXPECT_EQ(marker->frame(), Rect(76, 0, s.width, 18));  // grows to the right
    EXPECT_EQ(marker->baseFrame().width(), s.width);
    // Lets the refit end, so that the next value does not meet a running animation.
    mztest::ui::advance(MZNotificationCircleNumberView::kRefitDuration);
  }
}

TEST_F(CircleFixture, ShowingAndHidingFollowTheKind) {
  auto counter = count();
  counter->setValue(5);
  counter->hiddenNotificationCircleView();
  EXPECT_TRUE(counter->circleView()->isHidden());
  // Hiding a count also resets it to 0, which is why the show call below has no effect.
  EXPECT_EQ(counter->circleView()->currentTitle(), "0");
  counter->showNotificationCircleView();
  EXPECT_TRUE(counter->circleView()->isHidden());  // only a positive count shows it

  auto dot = make(MZNotificationCircleView::kPoint);
  dot->hiddenNotificationCircleView();
  EXPECT_TRUE(dot->circleView()->isHidden());
  dot->setValue(12);  // a dot has no count
  EXPECT_TRUE(dot->circleView()->isHidden());
  EXPECT_EQ(dot->circleView()->currentTitle(), "");
  dot->showNotificationCircleView();
  EXPECT_FALSE(dot->circleView()->isHidden());
  dot->showAnimation();
  EXPECT_EQ(dot->circleView()->frame(), Rect(92, 0, 8, 8));
}

TEST_F(CircleFixture, MarkersMoveWithoutChangingSize) {
  for (long type : {0L, 1L}) {
    SCOPED_TRACE(type);
    auto circle = make(type);
    const Size size = circle->circleView()->frame().size;
    circle->setCircleFrameByX(30, 5);
    EXPECT_EQ(circle->circleView()->frame(), Rect(Point{30, 5}, size));
    // With one argument the y of the call before is kept.
    circle->setCircleFrameByX(12);
    EXPECT_EQ(circle->circleView()->frame(), Rect(Point{12, 5}, size));
    // This move is relative: 12 - 2 = 10 and 5 + 3 = 8.
    circle->moveCircleByX(-2, 3);
    EXPECT_EQ(circle->circleView()->frame(), Rect(Point{10, 8}, size));
  }
}

TEST_F(CircleFixture, TheBounceScalesAroundTheCentreAndACountMeanwhileIsNotRefitted) {
  auto circle = count();
  circle->setValue(5);
  auto marker = circle->circleView();
  const Point centre = marker->center();
  circle->showAnimation();

  // Each pair holds the time to wait before the next step and the scale in force now. The first
  // scale is seen as soon as the animation starts, and each later one as soon as the wait before
  // it is over.
  const std::vector<std::pair<double, float>> steps{{0.05, 0.85f}, {0.2, 1.05f}, {0.05, 0.95f}, {0.05, 1.0f}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // The product is formed in float, because the exact comparison below would fail against 18 *
    // 0.85 computed in double.
    const double side = static_cast<float>(18) * steps[i].second;
    EXPECT_DOUBLE_EQ(marker->frame().width(), side);
    EXPECT_DOUBLE_EQ(marker->frame().height(), side);
    EXPECT_NEAR(marker->center().x, centre.x, 1e-9);
    EXPECT_NEAR(marker->center().y, centre.y, 1e-9);
    if (i == 1) {
      // A new count during the bounce changes the title at once but leaves the size to the
      // animation.
      circle->setValue(120);
      EXPECT_EQ(marker->currentTitle(), "99+");
      EXPECT_DOUBLE_EQ(marker->frame().width(), side);  // neither 18 nor 24 wide
    }
    mztest::ui::advance(steps[i].first);
  }
  // The bounce ends on the frame it started from, 18 wide, even though the title is now "99+".
  EXPECT_EQ(marker->frame(), Rect(76, 0, 18, 18));
}
