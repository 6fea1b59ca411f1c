#pragma once

#include <cstdint>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

// Hairlines on chosen edges of any view, as sublayers of its layer. They are placed from the view's
// size at the time of the call and do not follow later changes.
class MZBorderLineView : public platform::View {
 public:
  enum Option : std::uint64_t { kTop = 1, kLeft = 2, kRight = 4, kBottom = 8 };
  static constexpr double kLineWidth = 0.5;

  static void addBorderLineWithOption(std::uint64_t option, platform::Color color, platform::View& view);
};
