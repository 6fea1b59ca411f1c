/*
 * Takes the text area from the bounds: 60 wide leaves 40.
 */
#include "customers/screens/MZCustomerTagLabel.h"

platform::Rect MZCustomerTagLabel::textRect() const {
  const auto b = bounds();
  return {b.x() + kInset, b.y(), b.width() - 2 * kInset, b.height()};
}
