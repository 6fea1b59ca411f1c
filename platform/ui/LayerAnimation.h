#pragma once

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"

namespace platform {

// A layer's property animations. The headless layer draws none of them; it keeps what it was given,
// by key, until they are removed, which is what tests read.
using AnimatedValue = std::variant<double, Rect, Color>;

// One property run from a value to another ("bounds", "backgroundColor", "borderColor", "cornerRadius").
struct PropertyAnimation {
  std::string keyPath;
  AnimatedValue from;
  AnimatedValue to;
  friend bool operator==(const PropertyAnimation&, const PropertyAnimation&) = default;
};

// A group of property animations sharing one duration and repeat count.
struct LayerAnimation {
  static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();
  std::vector<PropertyAnimation> changes;
  double duration = 0;
  double repeatCount = 0;
  friend bool operator==(const LayerAnimation&, const LayerAnimation&) = default;
};

// A second animation under a key replaces the first.
void addAnimation(Layer& layer, const std::string& key, LayerAnimation animation);
// The animations the layer runs, by key.
std::vector<std::pair<std::string, LayerAnimation>> animations(Layer& layer);
void removeAllAnimations(Layer& layer);

}  // namespace platform
