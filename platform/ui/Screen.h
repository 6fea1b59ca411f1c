#pragma once

#include "platform/graphics/Geometry.h"

namespace platform {

// The device's screen: 320 x 568 points at scale 2 unless a test or the program sets another.
class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return Rect(0, 0, size_.width, size_.height); }
  double scale() const { return scale_; }
  void setSize(Size size) { size_ = size; }
  void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
  // The bounds below the status bar.
  Rect applicationFrame() const { return Rect(0, kStatusBarHeight, size_.width, size_.height - kStatusBarHeight); }
  // Where the keyboard rests when it is up: the bottom of the screen.
  Rect keyboardFrame() const { return Rect(0, size_.height - keyboardHeight_, size_.width, keyboardHeight_); }
  void setKeyboardHeight(double h) { keyboardHeight_ = h; }
  // The backlight, 0 to 1; screens that show a code to be scanned raise it for a while.
  double brightness() const { return brightness_; }
  void setBrightness(double b) { brightness_ = b < 0 ? 0 : (b > 1 ? 1 : b); }

  static constexpr double kStatusBarHeight = 20;
  static constexpr double kNavigationBarHeight = 44;
  static constexpr double kTabBarHeight = 49;

  void reset();

 private:
  Screen();
  Size size_{320, 568};
  double scale_ = 2;
  double keyboardHeight_ = 216;
  double brightness_ = 0.5;
};

}  // namespace platform
