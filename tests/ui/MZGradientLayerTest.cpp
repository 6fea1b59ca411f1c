/*
 * Renders a small view with a gradient layer in it and samples single pixels to check direction
 * and blending. Each check goes through one helper that builds a fresh view, so no state passes
 * between cases.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "ui/MZGradientLayer.h"

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

const Color kRed = Color::rgb255(255, 64, 60), kPink = Color::rgb255(255, 104, 100);

// The drawn colour at a point of a 100 x 200 view holding the gradient over its whole frame.
Color drawnAt(Point startPoint, Point endPoint, int x, int y) {
  auto view = std::make_shared<platform::View>(Rect(0, 0, 100, 200));
  view->setBackgroundColor(Color::whiteColor());
  view->layer().insertSublayer(std::make_shared<MZGradientLayer>(Rect(0, 0, 100, 200), kRed, kPink, startPoint, endPoint), 0);
  return view->renderImage(1)->pixel(x, y);
}

}  // namespace

TEST(MZGradientLayerTest, RunsFromTheStartColourAtTheStartPointToTheEndColourAtTheEnd) {
  struct Case {
    const char* what;
    Point startPoint, endPoint;
    int x, y;
    Color seen;
  };
  // Start and end points are fractions of the frame with y growing downwards, so a start of {0.5,
  // 1} is the bottom edge.
  for (const auto& c : {Case{"bottom of a rising gradient", {0.5, 1}, {0.5, 0}, 50, 199, kRed},
                        Case{"top of a rising gradient", {0.5, 1}, {0.5, 0}, 50, 0, kPink},
                        Case{"top of a falling gradient", {0.5, 0}, {0.5, 1}, 3, 0, kRed},
                        Case{"right end of a sideways one", {0, 0.5}, {1, 0.5}, 99, 100, kPink}}) {
    SCOPED_TRACE(c.what);
    const Color seen = drawnAt(c.startPoint, c.endPoint, c.x, c.y);
    // A tolerance of 1 allows for pixels being sampled slightly inside the ends. Red is 255 in
    // both colours and would tell nothing.
    EXPECT_NEAR(seen.green8(), c.seen.green8(), 1);
    EXPECT_NEAR(seen.blue8(), c.seen.blue8(), 1);
  }
  const Color middle = drawnAt({0.5, 1}, {0.5, 0}, 50, 100);
  EXPECT_NEAR(middle.green8(), 84, 2) << "half-way between 64 and 104";
}
