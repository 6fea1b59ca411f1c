#pragma once

#include "platform/ui/View.h"

// A guide picture drawn for a 320-point screen: on entering a superview it scales its frame and
// its direct subviews' frames by `radio`, once.
class AutoExtendView : public platform::View {
 public:
  using platform::View::View;

  double radio = 1;
  bool needKeepCenter = false;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;
};
