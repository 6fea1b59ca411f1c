/*
 * Creates the marker controllers and holds the geometry they share. The factory picks a subclass
 * by type, and that subclass's initWithLocation calls back into placeMarker with its own size and
 * positions. Moves do nothing while circleView_ is null.
 */
#include "ui/MZNotificationCircleView.h"

#include "ui/MZNotificationCircleNumberView.h"
#include "ui/MZNotificationCirclePointView.h"

std::shared_ptr<MZNotificationCircleView> MZNotificationCircleView::notificationCircleViewWithType(
    long type, long location, const std::shared_ptr<platform::View>& host) {
  // Checked first because both initWithLocation methods dereference the host.
  if (!host) return nullptr;
  if (type == kPoint) {
    auto dot = std::make_shared<MZNotificationCirclePointView>();
    dot->initWithLocation(location, host);
    return dot;
  }
  if (type == kNumber) {
    auto count = std::make_shared<MZNotificationCircleNumberView>();
    count->initWithLocation(location, host);
    return count;
  }
  return nullptr;
}

void MZNotificationCircleView::placeMarker(platform::Size size, platform::Point topRight, platform::Point rightCentre,
                                           long location) {
  circleView_ = std::make_shared<MZCircleView>(platform::Rect(0, 0, size.width, size.height));
  circleView_->setClipsToBounds(true);
  // Half the width makes a square marker round: 18 wide gives a radius of 9.
  circleView_->layer().setCornerRadius(size.width * 0.5);
  circleView_->setBackgroundColor(markerColor());
  circleView_->titleLabel()->setFont(platform::Font::system(kTitleFontSize));
  // The marker starts at (0, 0), so moving by the point puts it exactly there. An unknown location
  // leaves it at the origin.
  if (location == kTopRight) moveMarkerBy(topRight.x, topRight.y);
  if (location == kRightCentre) moveMarkerBy(rightCentre.x, rightCentre.y);
}

void MZNotificationCircleView::moveMarkerTo(double x, double y) {
  if (!circleView_) return;
  const platform::Rect f = circleView_->frame();
  circleView_->setFrame(platform::Rect(x, y, f.width(), f.height()));
}

void MZNotificationCircleView::moveMarkerBy(double dx, double dy) {
  if (!circleView_) return;
  circleView_->setFrame(circleView_->frame().offsetBy(dx, dy));
}
