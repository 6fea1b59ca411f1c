#pragma once

#include "platform/ui/Label.h"

// The label of tag chips and filter rows: its text keeps 10 points free on each side.
class MZCustomerTagLabel : public platform::Label {
 public:
  static constexpr double kInset = 10;
  using platform::Label::Label;
  // Where the text is drawn: the bounds moved 10 right and made 20 narrower.
  platform::Rect textRect() const;
};
