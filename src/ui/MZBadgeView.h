#pragma once

#include "platform/ui/Label.h"

// The red dot the main tab bar puts on a tab button and finds again by its tag.
class MZBadgeView : public platform::Label {
 public:
  static constexpr long kTag = 100099;
  explicit MZBadgeView(platform::Rect frame);
};
