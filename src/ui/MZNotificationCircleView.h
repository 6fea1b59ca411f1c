#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "ui/MZCircleView.h"

// Controls a small orange marker placed in a host view: a dot, or a circle with a count. The
// object itself is never shown; its creator keeps it to change the marker later. The base answers
// every operation by doing nothing.
class MZNotificationCircleView : public platform::View {
 public:
  enum Type : long { kPoint = 0, kNumber = 1 };
  enum Location : long { kTopRight = 0, kRightCentre = 1 };

  static platform::Color markerColor() { return platform::Color::rgb255(255, 102, 0); }
  static constexpr double kTitleFontSize = 9;

  // The marker is already in the host, in front of its other subviews; null for an unknown type.
  static std::shared_ptr<MZNotificationCircleView> notificationCircleViewWithType(
      long type, long location, const std::shared_ptr<platform::View>& host);

  virtual void setValue(double value) { (void)value; }
  virtual void setCircleFrameByX(double x, double y) {
    (void)x;
    (void)y;
  }
  virtual void setCircleFrameByX(double x) { (void)x; }
  virtual void moveCircleByX(double dx, double dy) {
    (void)dx;
    (void)dy;
  }
  virtual void showNotificationCircleView() {}
  virtual void hiddenNotificationCircleView() {}
  virtual void showAnimation() {}

  std::shared_ptr<MZCircleView> circleView() const { return circleView_; }
  void setCircleView(std::shared_ptr<MZCircleView> v) { circleView_ = std::move(v); }

 protected:
  // Makes the marker at (0, 0) with the given size and moves it to its place for the location.
  void placeMarker(platform::Size size, platform::Point topRight, platform::Point rightCentre, long location);
  void moveMarkerTo(double x, double y);
  void moveMarkerBy(double dx, double dy);

  std::shared_ptr<MZCircleView> circleView_;
};
