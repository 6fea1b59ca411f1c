/*
 * Declares the dot form of the marker, which forwards moves to the base's helpers and keeps the
 * base's empty setValue and showAnimation, so counts and bounces leave it unchanged.
 */
#pragma once

#include "ui/MZNotificationCircleView.h"

// The 8-point orange dot, shown from the start.
class MZNotificationCirclePointView : public MZNotificationCircleView {
 public:
  static constexpr double kSide = 8;

  void initWithLocation(long location, const std::shared_ptr<platform::View>& host);

  void setCircleFrameByX(double x, double y) override { moveMarkerTo(x, y); }
  void setCircleFrameByX(double x) override;
  void moveCircleByX(double dx, double dy) override { moveMarkerBy(dx, dy); }
  void showNotificationCircleView() override;
  void hiddenNotificationCircleView() override;
};
