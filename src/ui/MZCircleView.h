#pragma once

#include "platform/ui/Button.h"

// The marker of a notification circle. Its base frame is the size the bounce scales from; moving
// or animating the frame leaves it alone.
class MZCircleView : public platform::Button {
 public:
  explicit MZCircleView(platform::Rect frame)
      : platform::Button(platform::ButtonType::Custom, frame), baseFrame_(frame) {}
  platform::Rect baseFrame() const { return baseFrame_; }
  void setBaseFrame(platform::Rect frame) { baseFrame_ = frame; }

 private:
  platform::Rect baseFrame_;
};
