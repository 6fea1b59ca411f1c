#pragma once

#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The crop screen's dimmed cover with a card-shaped clear hole. It takes no touches, so the photo
// below still pans and zooms.
class MZPartialTransparentView : public platform::View {
 public:
  static constexpr double kHoleRadius = 10;
  static constexpr const char* kHint = "移动屏幕可调整会员卡背景";

  MZPartialTransparentView(platform::Rect frame, platform::Rect holeFrame, platform::Color backgroundColor);

  platform::Rect holeFrame() const { return hole_; }
  std::shared_ptr<platform::Label> hintLabel;

  void draw(platform::Canvas& canvas) const override;

 private:
  platform::Rect hole_;
  platform::Color fill_;
};
