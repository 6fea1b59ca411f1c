#pragma once

#include <string>

#include "platform/ui/Button.h"

// A button whose image sits right of its title, and that shows a short hint instead of a title
// that would need more than twice the room it has.
class CustomTextImageButton : public platform::Button {
 public:
  static constexpr double kImageGap = 4;
  static constexpr double kHintMargin = 8;

  using platform::Button::Button;

  void setEdgeInsetWithTitle(const std::string& title);
  void setTitleWithHint(const std::string& title, const std::string& hint);

 private:
  // Moves the title left by the image's width and the image right past the title.
  void swapImageAndTitle(double imageWidth, double titleWidth);
};
