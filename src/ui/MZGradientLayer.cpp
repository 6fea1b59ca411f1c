/*
 * Renders a two-colour gradient into a picture once, in the constructor, and sets it as the
 * layer's contents. Assigning the public colours or points afterwards does not redraw it by
 * itself.
 */
#include "ui/MZGradientLayer.h"

#include <algorithm>

MZGradientLayer::MZGradientLayer(platform::Rect frame, platform::Color start, platform::Color end,
                                 platform::Point startPoint_, platform::Point endPoint_)
    : Layer(frame), startColor(start), endColor(end), startPoint(startPoint_), endPoint(endPoint_) {
  setContents(gradientImage(start, end, startPoint, endPoint));
}

std::shared_ptr<platform::Image> MZGradientLayer::gradientImage(platform::Color start, platform::Color end,
                                                                platform::Point startPoint, platform::Point endPoint) {
  constexpr int kSteps = 256;
  const double dx = endPoint.x - startPoint.x, dy = endPoint.y - startPoint.y;
  const double length = dx * dx + dy * dy;
  // An axis the gradient does not change along needs one pixel: (0.5, 1) to (0.5, 0) gives 1 x
  // 256, a slanted gradient 256 x 256.
  const int w = dx == 0 ? 1 : kSteps, h = dy == 0 ? 1 : kSteps;
  auto image = std::make_shared<platform::Image>(w, h, 1.0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The pixel's centre in the unit square, projected on the line from start to end.
      const double u = (x + 0.5) / w, v = (y + 0.5) / h;
      // `length` is the squared distance, so the quotient is 0 at the start point and 1 at the end
      // point. Equal points would divide by zero and take the start colour instead; the clamp
      // extends the end colours past both points.
      const double t = length == 0 ? 0 : std::clamp(((u - startPoint.x) * dx + (v - startPoint.y) * dy) / length, 0.0, 1.0);
      image->setPixel(x, y, platform::Color::rgb(start.red + (end.red - start.red) * t, start.green + (end.green - start.green) * t,
                                                 start.blue + (end.blue - start.blue) * t,
                                                 start.alpha + (end.alpha - start.alpha) * t));
    }
  }
  return image;
}
