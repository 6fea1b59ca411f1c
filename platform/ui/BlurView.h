#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/ui/View.h"

namespace platform {

// A view that blurs what lies under it. Headless, it keeps the settings it was given (radius,
// tint, content mode, whether it follows changes) and draws a translucent white layer.
class BlurView : public View {
 public:
  using View::View;
  double blurRadius() const { return blurRadius_; }
  void setBlurRadius(double radius) { blurRadius_ = radius; }
  std::optional<Color> tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> tint) { tint_ = tint; }
  int contentModeValue() const { return contentMode_; }
  void setContentModeValue(int mode) { contentMode_ = mode; }
  bool isDynamic() const { return dynamic_; }
  void setDynamic(bool dynamic) { dynamic_ = dynamic; }

  void draw(Canvas& canvas) const override {
    View::draw(canvas);
    canvas.fillRect(bounds(), Color::white(1, 0.85));
  }

 private:
  double blurRadius_ = 0;
  std::optional<Color> tint_;
  int contentMode_ = 0;
  bool dynamic_ = false;
};

}  // namespace platform
