#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// A quick stroke in one direction; a view that takes strokes both ways adds one recogniser for each.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  enum class Direction { Right, Left, Up, Down };

  explicit SwipeGestureRecognizer(Direction direction = Direction::Right) : direction_(direction) {}
  Direction direction() const { return direction_; }
  void setDirection(Direction d) { direction_ = d; }

 private:
  Direction direction_;
};

}  // namespace platform
