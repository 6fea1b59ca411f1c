/*
 * Places a plain dot in the host and shows, hides or moves it; until initWithLocation has made the
 * dot, those calls do nothing.
 */
#include "ui/MZNotificationCirclePointView.h"

void MZNotificationCirclePointView::initWithLocation(long location, const std::shared_ptr<platform::View>& host) {
  const platform::Rect f = host->frame();
  // In a 100 by 50 host the dot goes to (92, 0) or (92, 21).
  placeMarker({kSide, kSide}, {f.width() - kSide, 0}, {f.width() - kSide, f.height() / 2 - kSide / 2}, location);
  host->addSubview(circleView_);
  host->bringSubviewToFront(*circleView_);
}

void MZNotificationCirclePointView::setCircleFrameByX(double x) {
  if (circleView_) moveMarkerTo(x, circleView_->frame().y());
}

void MZNotificationCirclePointView::showNotificationCircleView() {
  if (circleView_) circleView_->setHidden(false);
}

void MZNotificationCirclePointView::hiddenNotificationCircleView() {
  if (circleView_) circleView_->setHidden(true);
}
