/*
 * Drives the count marker: turns a number into a title, a width and a visibility, and plays a
 * short bounce. initWithLocation must run first, since it creates the circle that the other
 * methods work on and puts it in the host. setValue is the path for count changes and calls refit
 * when the circle has to switch width. Resizing and bouncing meet in the circle's base frame:
 * refit writes it and bounceStep scales from it.
 */
#include "ui/MZNotificationCircleNumberView.h"

#include <array>
#include <cstdio>

namespace {

struct BounceStep {
  float scale;
  double duration;
};
constexpr std::array<BounceStep, 4> kBounce{{{0.85f, 0.05}, {1.05f, 0.2}, {0.95f, 0.05}, {1.0f, 0.05}}};

}  // namespace

std::string MZNotificationCircleNumberView::titleForValue(double value) {
  // The test comes before rounding, so 99.4 already gives "99+", while 99 gives "99".
  if (value > 99) return "99+";
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

void MZNotificationCircleNumberView::initWithLocation(long location, const std::shared_ptr<platform::View>& host) {
  const platform::Rect f = host->frame();
  // Both places use the wide side for x, so a widened circle ends at the host's right edge. In a
  // 100 by 50 host the corners are (76, 0) and (76, 16).
  placeMarker({kSide, kSide}, {f.width() - kWideSide, 0}, {f.width() - kWideSide, f.height() / 2 - kSide / 2},
              location);
  circleView_->setTitle(titleForValue(0));
  circleView_->setHidden(true);
  setValue(0);
  host->addSubview(circleView_);
  host->bringSubviewToFront(*circleView_);
}

void MZNotificationCircleNumberView::refit(double width) {
  const platform::Rect f = circleView_->frame();
  const platform::Rect target(f.x(), f.y(), width, f.height());
  // Set at once, outside the animation, so a bounce step that starts later scales from the new
  // width.
  circleView_->setBaseFrame(target);
  std::weak_ptr<MZCircleView> weak = circleView_;
  platform::View::animate(kRefitDuration, [weak, target] {
    if (auto c = weak.lock()) c->setFrame(target);
  });
}

void MZNotificationCircleNumberView::setValue(double value) {
  if (!circleView_) return;
  // A width in between (mid-bounce) is left alone.
  const double width = circleView_->frame().width();
  // Going from 5 to 100 widens 18 to 24; going from 100 to 150 finds 24 already there and refits
  // nothing.
  if (value > 99 && width == kSide)
    refit(kWideSide);
  else if (value <= 99 && width == kWideSide)
    refit(kSide);
  circleView_->setTitle(titleForValue(value));
  const bool hide = value <= 0;
  if (circleView_->isHidden() != hide) circleView_->setHidden(hide);
}

void MZNotificationCircleNumberView::setCircleFrameByX(double x) {
  if (circleView_) moveMarkerTo(x, circleView_->frame().y());
}

void MZNotificationCircleNumberView::showAnimation() { bounceStep(0); }

// Each step starts the next from its completion, whatever flag that receives, until the table
// ends. A base width of 18 gives 15.3, 18.9, 17.1 and then exactly 18, which the equality tests in
// setValue rely on.
void MZNotificationCircleNumberView::bounceStep(std::size_t step) {
  if (!circleView_ || step >= kBounce.size()) return;
  const platform::Rect base = circleView_->baseFrame();
  const float w = static_cast<float>(base.width()) * kBounce[step].scale;
  const float h = static_cast<float>(base.height()) * kBounce[step].scale;
  std::weak_ptr<MZCircleView> weakCircle = circleView_;
  std::weak_ptr<platform::View> weakSelf = weak_from_this();
  platform::View::animate(
      kBounce[step].duration,
      [weakCircle, w, h] {
        auto c = weakCircle.lock();
        if (!c) return;
        // Read when the step runs, so the circle scales about its present centre even if it was
        // moved between steps.
        const platform::Point centre = c->center();
        c->setFrame(platform::Rect(centre.x - w / 2.0, centre.y - h / 2.0, w, h));
      },
      [weakSelf, step](bool) {
        if (auto self = std::static_pointer_cast<MZNotificationCircleNumberView>(weakSelf.lock()))
          self->bounceStep(step + 1);
      });
}
