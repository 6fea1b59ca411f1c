#pragma once

#include "platform/ui/ScrollView.h"

// The grid's scrolling area: a drag that starts on a button scrolls the grid.
class PLActionGridScrollView : public platform::ScrollView {
 public:
  using ScrollView::ScrollView;
  bool touchesShouldCancelInContentView(const platform::View&) const { return true; }
};
