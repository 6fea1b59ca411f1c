#pragma once

#include <string>

#include "ui/MZNotificationCircleView.h"

// The orange circle with a count: "99+" and 24 wide above 99, 18 wide otherwise, hidden while the
// count is not positive, and a bounce to draw the eye.
class MZNotificationCircleNumberView : public MZNotificationCircleView {
 public:
  static constexpr double kSide = 18;
  static constexpr double kWideSide = 24;
  static constexpr double kRefitDuration = 0.05;

  void initWithLocation(long location, const std::shared_ptr<platform::View>& host);

  void setValue(double value) override;
  void setCircleFrameByX(double x, double y) override { moveMarkerTo(x, y); }
  void setCircleFrameByX(double x) override;
  void moveCircleByX(double dx, double dy) override { moveMarkerBy(dx, dy); }
  // Only a positive count shows the circle.
  void showNotificationCircleView() override {}
  void hiddenNotificationCircleView() override { setValue(0); }
  void showAnimation() override;

  static std::string titleForValue(double value);

 private:
  void refit(double width);
  void bounceStep(std::size_t step);
};
