/*
 * Checks the upload progress ring: its angles, its animation, the rules of its three styles, its
 * drawing, the blur helper and the picture placed inside it. Byte counts given to a ring become a
 * list of arc paths that its layer plays on the main run loop's clock. The tests move that clock
 * by hand, so each moment of an animation can be examined without real waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUpLoadWidget.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"

namespace {

using platform::Color;
using platform::Rect;
using std::chrono::milliseconds;

// Rounded to float and widened again, because the angles are compared almost bit for bit and a
// plain double -M_PI / 2 would differ from a value that has passed through float.
constexpr double kTop = static_cast<float>(-M_PI / 2);

TEST(UploadRing, FractionsBecomeClockwiseAnglesFromTheTop) {
  struct Case {
    double ratio;
    double angle;
    double x, y;  // where the arc's end lies on a unit circle
  };
  // The y axis points down, so growing angles run clockwise: a quarter done ends at angle 0, the
  // right-hand point (1, 0), and a half at the bottom (0, 1). Zero and full share the top point
  // but differ by a whole turn in angle.
  const std::vector<Case> cases = {
      {0, kTop, 0, -1}, {0.25, 0, 1, 0}, {0.5, static_cast<float>(M_PI / 2), 0, 1}, {1, static_cast<float>(3 * M_PI / 2), 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    const double angle = MZUpLoadWidget::destinationAngleForRatio(c.ratio);
    EXPECT_DOUBLE_EQ(angle, c.angle);
    EXPECT_NEAR(std::cos(angle), c.x, 1e-6);
    EXPECT_NEAR(std::sin(angle), c.y, 1e-6);
  }
}

TEST(UploadRing, EachUpdateAnimatesOnTheLoopClockFromWhereThePreviousWasHeading) {
  MZUpLoadWidget ring(Rect(0, 0, 40, 30));
  ring.loadUpdateImageView();
  EXPECT_EQ(ring.coverLayer(), ring.animatingLayer());
  EXPECT_DOUBLE_EQ(ring.lastSourceAngle(), kTop);

  ring.updateWithTotalBytes(100, 25);
  ASSERT_EQ(ring.paths().size(), 7u);  // 0.1 s at 60 frames a second, both ends included
  EXPECT_DOUBLE_EQ(ring.paths().front().endAngle, kTop);
  EXPECT_DOUBLE_EQ(ring.paths().back().endAngle, 0);
  for (const auto& p : ring.paths()) {
    EXPECT_DOUBLE_EQ(p.startAngle, kTop);
    // The shorter side counts: 30 * 0.5 - 0.5 = 14.5, around the middle of the 40 x 30 frame.
    EXPECT_DOUBLE_EQ(p.radius, 30 * 0.5 - 0.5);
    EXPECT_EQ(p.center, platform::Point(20, 15));
  }
  const auto layer = ring.animatingLayer();
  const auto start = platform::RunLoop::main().now();
  EXPECT_DOUBLE_EQ(layer->presentationPath(start).endAngle, kTop);
  // The layer's own path is already the final one while the presentation still shows the start, so
  // nothing jumps back when the animation is removed.
  EXPECT_EQ(layer->path, ring.paths().back());

  // Halfway through, the second update starts from the first one's end, not from what shows.
  platform::RunLoop::main().advance(milliseconds(50));
  const double shown = layer->presentationPath(platform::RunLoop::main().now()).endAngle;
  EXPECT_GT(shown, kTop);
  EXPECT_LT(shown, 0);
  ring.updateWithTotalBytes(100, 50);
  // 25 of 100 bytes ends at angle 0, and the new run begins there although the arc on show has not
  // reached it.
  EXPECT_DOUBLE_EQ(ring.paths().front().endAngle, 0);
  EXPECT_DOUBLE_EQ(ring.lastUpdatedPath().endAngle, 0);

  // The first animation's end does not take the second one away; its own end does.
  platform::RunLoop::main().advance(milliseconds(60));
  EXPECT_TRUE(layer->animation);
  platform::RunLoop::main().advance(milliseconds(50));
  EXPECT_FALSE(layer->animation);
  EXPECT_DOUBLE_EQ(layer->presentationPath(platform::RunLoop::main().now()).endAngle, static_cast<float>(M_PI / 2));
}

TEST(UploadRing, StylesKeepTheirOwnRadiusAndFillRules) {
  struct Case {
    std::int32_t type;
    double first, second;
    double expected;
    bool takesFill;
  };
  // Each row sets the radius twice: type 0 stays at 0.5 whatever it is given, type 1 still has 0.3
  // after being given 0.7, and type 2 moves on to 0.45.
  const std::vector<Case> cases = {
      {0, 0.3, 0.7, 0.5, false},
      {1, 0.3, 0.7, 0.3, true},
      {2, 0.2, 0.45, 0.45, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    MZUpLoadWidget ring(Rect(0, 0, 40, 40), c.type);
    ring.setRadiusPercent(c.first);
    ring.setRadiusPercent(c.second);
    EXPECT_DOUBLE_EQ(ring.radiusPercent(), c.expected);
    ring.setFillColor(Color::redColor());
    EXPECT_EQ(ring.fillColor(), c.takesFill ? Color::redColor() : Color::clear());
    // Every style animates, the pie styles with closed shapes.
    ring.loadUpdateImageView();
    ring.updateWithTotalBytes(10, 5);
    EXPECT_TRUE(ring.animatingLayer()->animation);
    EXPECT_EQ(ring.paths().back().closed, c.type != 0);
  }
}

TEST(UploadRing, DrawsTheTrackAndTheArcDone) {
  MZUpLoadWidget ring(Rect(0, 0, 40, 40));
  ring.setStrokeColor(Color::whiteColor());
  ring.setCoverWidth(6);
  ring.loadUpdateImageView();
  ring.updateWithTotalBytes(100, 50);
  // Longer than the 0.1 s animation, so the drawing shows the finished half circle, which runs
  // clockwise from the top and therefore covers the right side.
  platform::RunLoop::main().advance(milliseconds(200));
  auto image = ring.renderImage(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixel(37, 20), Color::whiteColor());         // right: done
  EXPECT_EQ(image->pixel(1, 20), Color::darkGray());            // left: only the track
}

TEST(UploadRing, BlurLevelsGiveOddBoxesAndTooSmallALevelIsAnError) {
  // With a single white pixel in the middle, a box of 3 reaches the diagonal neighbour (3, 3) but
  // not (2, 2), two steps away.
  platform::Image picture(9, 9, 1, Color::black());
  picture.setPixel(4, 4, Color::whiteColor());
  auto blurred = MZUpLoadWidget::blurryImage(picture, 0.05);  // a box of 3
  ASSERT_TRUE(blurred) << blurred.error();
  EXPECT_NE(blurred->pixel(3, 3), Color::black());
  EXPECT_EQ(blurred->pixel(2, 2), Color::black());
  EXPECT_TRUE(MZUpLoadWidget::blurryImage(picture, 7));  // outside [0, 1]: 50's box
  EXPECT_FALSE(MZUpLoadWidget::blurryImage(picture, 0.01));
}

TEST(UploadRing, APictureSitsInsideTheRing) {
  MZUpLoadWidget ring(Rect(0, 0, 40, 40));
  ring.setCoverWidth(8);
  ring.setUpLoadImage(std::make_shared<platform::Image>(2, 2));
  ASSERT_EQ(ring.subviews().size(), 1u);
  // The ring's width of 8 is taken off every side, 40 - 2 * 8 = 24, and a corner radius of half
  // that makes the picture round.
  EXPECT_EQ(ring.subviews()[0]->frame(), Rect(8, 8, 24, 24));
  EXPECT_EQ(ring.subviews()[0]->layer().cornerRadius(), 12);
}

}  // namespace
