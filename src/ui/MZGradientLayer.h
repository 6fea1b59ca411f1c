#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"

// A two-colour linear gradient laid under a panel's views (the red headers of the overview, the
// charts and the balance). The start and end points are in the layer's unit square, as the phone
// takes them: (0.5, 1) to (0.5, 0) runs from the bottom centre to the top centre. The layer draws
// the gradient as its contents, so it follows the layer's frame whatever its size.
class MZGradientLayer : public platform::Layer {
 public:
  MZGradientLayer(platform::Rect frame, platform::Color start, platform::Color end, platform::Point startPoint,
                  platform::Point endPoint);

  // The gradient as a picture that stretches to any frame: 256 steps along its direction, one
  // pixel across a gradient that runs straight up, down or sideways.
  static std::shared_ptr<platform::Image> gradientImage(platform::Color start, platform::Color end,
                                                        platform::Point startPoint, platform::Point endPoint);

  platform::Color startColor, endColor;
  platform::Point startPoint, endPoint;
};
