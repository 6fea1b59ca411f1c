/*
 * Holds an on/off state and draws it as a rounded track with a round knob. Both tap and setOn
 * change the state, but only tap sends a value change, so setting it from code does not set off
 * the control's actions.
 */
#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace platform {

// An on/off switch; a tap flips it and reports a value change.
class Switch : public Control {
 public:
  Switch() : Control(Rect(0, 0, 51, 31)) {}
  // Only the frame's origin counts; its size gives way to 51 by 31.
  explicit Switch(Rect frame) : Control(Rect(frame.origin, {51, 31})) {}

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false) {
    (void)animated;
    on_ = on;
  }
  std::optional<Color> onTintColor() const { return onTint_; }
  void setOnTintColor(std::optional<Color> c) { onTint_ = c; }

  bool tap() override {
    if (!canTakeTouches()) return false;
    on_ = !on_;
    sendActions(kValueChanged);
    return true;
  }
  void draw(Canvas& canvas) const override {
    const Rect b = bounds();
    canvas.fillRoundedRect(b, b.height() * 0.5, on_ ? onTint_.value_or(Color::rgb255(76, 217, 100)) : Color::white(0.9));
    // The knob leaves 2 around it: at height 31 it is 27 across, starting at x 2 when off and 51 -
    // 27 - 2 = 22 when on.
    const double d = b.height() - 4;
    canvas.fillRoundedRect(Rect(on_ ? b.maxX() - d - 2 : b.x() + 2, b.y() + 2, d, d), d * 0.5, Color::whiteColor());
  }

 private:
  bool on_ = false;
  std::optional<Color> onTint_;
};

}  // namespace platform
