#pragma once

#include "platform/ui/View.h"

// The header above the shop's tag chips (38 points high, across the view).
class MZCustomerTagsHeaderView : public platform::View {
 public:
  using platform::View::View;
};
