#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"

// One icon button of the action grid: a 44-point picture above a short title.
class PLGridItem : public platform::Button {
 public:
  static constexpr double kImageSide = 44;
  static constexpr double kTitleHeight = 14;

  PLGridItem() : Button(platform::ButtonType::Custom) {}
  static std::shared_ptr<PLGridItem> initWithTitle(const std::string& title, std::shared_ptr<platform::Image> image);
  // The grid's row height.
  static double itemHeight() { return 88; }

  void layoutSubviews() override;
};
