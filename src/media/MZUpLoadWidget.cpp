/*
 * Draws upload progress as an arc or a pie slice and animates it from one update to the next. An
 * update turns byte counts into an end angle, builds key frames from the previous target angle to
 * the new one, and stores the final path and the animation on a shared layer. Drawing then asks
 * that layer for the path due at the current time. loadUpdateImageView copies colours and line
 * width into the layer and sets the starting angle to the top, so it belongs before the first
 * update and again after a colour or width change.
 */
#include "media/MZUpLoadWidget.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageOrientation.h"
#include "platform/ui/ImageView.h"

using platform::Color;
using platform::Rect;

namespace {

// Rounded to float as destinationAngleForRatio rounds its result, so a ratio of 0 lands on this
// same angle and gives an arc without sweep.
constexpr float kTop = static_cast<float>(-M_PI / 2);

// The stroke as short dabs along the arc (the headless canvas has no curves).
void strokeArc(platform::Canvas& canvas, const MZArcPath& arc, double lineWidth, Color color) {
  if (color.alpha <= 0 || lineWidth <= 0 || arc.radius <= 0) return;
  const double sweep = arc.endAngle - arc.startAngle;
  // Arc length rounded up, so neighbouring dabs lie at most one unit apart: a quarter circle of
  // radius 50 is 78.54 long and takes 79 steps, 80 dabs with both ends. The minimum of 1 keeps the
  // division below valid when the sweep is zero.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) * arc.radius)));
  for (int i = 0; i <= steps; ++i) {
    const double a = arc.startAngle + sweep * i / steps;
    const double x = arc.center.x + arc.radius * std::cos(a);
    const double y = arc.center.y + arc.radius * std::sin(a);
    canvas.fillRect(Rect(x - lineWidth / 2, y - lineWidth / 2, lineWidth, lineWidth), color);
  }
}

// Fills the slice with concentric arcs half a unit apart and one unit wide, so each overlaps the
// next; radius 20 takes 40 arcs.
void fillPie(platform::Canvas& canvas, const MZArcPath& arc, Color color) {
  if (color.alpha <= 0 || arc.radius <= 0) return;
  for (double r = 0.5; r <= arc.radius; r += 0.5) strokeArc(canvas, {arc.center, arc.startAngle, arc.endAngle, r}, 1, color);
}

}  // namespace

MZArcPath MZShapeLayer::presentationPath(platform::TimePoint now) const {
  if (!animation || animation->values.empty() || animation->duration.count() <= 0) return path;
  // Clamped so that a time before the start shows the first frame, and a draw that comes after the
  // end but before the removal timer shows the last.
  const double t = std::clamp(std::chrono::duration<double>(now - animation->begin).count() /
                                  std::chrono::duration<double>(animation->duration).count(),
                              0.0, 1.0);
  // Fast at first, then slowing: half the time gives 0.75 of the way. With 7 frames that is
  // position 4.5, halfway between frames 4 and 5.
  const double eased = 1 - (1 - t) * (1 - t);
  const auto& v = animation->values;
  const double at = eased * static_cast<double>(v.size() - 1);
  const auto i = static_cast<std::size_t>(std::floor(at));
  // At the end of the run there is no next frame to blend with, and reading v[i + 1] would go past
  // the vector. A single frame also ends here.
  if (i + 1 >= v.size()) return v.back();
  MZArcPath shown = v[i];
  // Blending the end angle alone is enough, because the frames built for one update share centre,
  // start angle and radius.
  shown.endAngle = v[i].endAngle + (v[i + 1].endAngle - v[i].endAngle) * (at - static_cast<double>(i));
  return shown;
}

MZUpLoadWidget::MZUpLoadWidget(Rect frame, std::int32_t type) : View(frame), type_(type) {
  initAttributes();
  setBackgroundColor(Color::clear());
}

void MZUpLoadWidget::initAttributes() {
  // Every style gets its layer, so the pie styles animate as the ring does.
  radiusPercent_ = 0.5;
  // The other methods use the layer without a null check, so it has to exist from construction on.
  animatingLayer_ = std::make_shared<MZShapeLayer>();
  fillColor_ = Color::clear();
  strokeColor_ = Color::clear();
  trackColor_ = Color::darkGray();
  coverWidth_ = 10;
  paths_.clear();
  animationDuration_ = 0.1;
}

MZArcPath MZUpLoadWidget::pathWithStartAngle(double startAngle, double endAngle, double radius, std::int32_t type) const {
  const Rect b = bounds();
  return {{b.width() / 2, b.height() / 2}, startAngle, endAngle, radius, type != 0};
}

// Setters change the widget's own fields; the layer's fill, stroke and line width follow here.
// lastSourceAngle_ is 0, the right-hand side, until this runs, and the next update animates from
// it.
void MZUpLoadWidget::loadUpdateImageView() {
  const double side = std::min(bounds().width(), bounds().height());
  const double radius = type_ == 0 ? side : radiusPercent_ * side / 2;
  animatingLayer_->path = pathWithStartAngle(kTop, kTop, radius, type_);
  animatingLayer_->strokeColor = strokeColor_;
  animatingLayer_->fillColor = fillColor_;
  animatingLayer_->lineWidth = coverWidth_;
  lastSourceAngle_ = kTop;
}

// Ratio 0.25 gives 0 degrees, the right; 0.5 gives 90, the bottom; 1 gives 270, one full turn from
// the top. The ratio is not clamped, so more than 1 sweeps past a full turn.
double MZUpLoadWidget::destinationAngleForRatio(double ratio) {
  const float degrees = static_cast<float>(ratio * 360 - 90);
  return static_cast<float>(degrees * M_PI / 180);
}

std::vector<MZArcPath> MZUpLoadWidget::keyframePathsWithDuration(double duration, double lastUpdatedAngle,
                                                                 double newAngle, double radius,
                                                                 std::int32_t type) const {
  // Sixty steps a second, at least one. The small subtraction keeps a product a hair above a whole
  // number from adding a step: 0.1 s gives 6 steps and so 7 frames, as both ends are included.
  const int n = std::max(1, static_cast<int>(std::ceil(duration * 60 - 1e-9)));
  std::vector<MZArcPath> frames;
  frames.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    frames.push_back(pathWithStartAngle(kTop, lastUpdatedAngle + (newAngle - lastUpdatedAngle) * i / n, radius, type));
  }
  return frames;
}

void MZUpLoadWidget::updateWithTotalBytes(double totalBytes, double downloadedBytes) {
  // Has to be read before the layer's path is replaced below.
  lastUpdatedPath_ = animatingLayer_->path;
  paths_.clear();
  // Nothing known about the total reads as nothing done, not as an angle of NaN.
  const double ratio = totalBytes > 0 && std::isfinite(downloadedBytes) ? downloadedBytes / totalBytes : 0;
  progress_ = ratio;
  const double newAngle = destinationAngleForRatio(ratio);
  const double radius = std::min(bounds().width(), bounds().height()) * radiusPercent_ - 0.5;
  paths_ = keyframePathsWithDuration(animationDuration_, lastSourceAngle_, newAngle, radius, type_);
  // The layer takes the final path at once, so nothing jumps when the animation is removed and
  // presentationPath falls back to it.
  animatingLayer_->path = paths_.back();
  lastSourceAngle_ = newAngle;

  const auto duration = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(animationDuration_));
  const auto generation = ++generation_;
  animatingLayer_->animation = MZShapeLayer::Animation{paths_, duration, platform::RunLoop::main().now(), generation};
  removal_.invalidate();
  std::weak_ptr<MZShapeLayer> layer = animatingLayer_;
  // Holding the layer weakly lets the widget go away before the timer fires. The generation check
  // keeps a timer of an earlier update from ending the animation of a later one.
  removal_ = platform::RunLoop::main().schedule(duration, [layer, generation] {
    auto shown = layer.lock();
    if (shown && shown->animation && shown->animation->generation == generation) shown->animation.reset();
  });
}

// Style 0 stays at half the side. For the others a value outside 0 to 0.5 is ignored and the
// former one kept; a new value shows from the next update or load.
void MZUpLoadWidget::setRadiusPercent(double radiusPercent) {
  if (type_ == 0) {
    radiusPercent_ = 0.5;
  } else if (radiusPercent >= 0 && radiusPercent <= 0.5) {
    radiusPercent_ = radiusPercent;
  }
}

void MZUpLoadWidget::setFillColor(Color color) {
  if (type_ != 0) fillColor_ = color;
}

void MZUpLoadWidget::setUpLoadImage(const std::shared_ptr<platform::Image>& image) {
  const Rect b = bounds();
  auto view = std::make_shared<platform::ImageView>(
      Rect(coverWidth_, coverWidth_, b.width() - 2 * coverWidth_, b.height() - 2 * coverWidth_));
  view->setBackgroundColor(Color::clear());
  // Half the inset view's width: at width 100 and line width 10 the view is 80 wide with radius
  // 40, a circle if the bounds are square.
  view->layer().setCornerRadius(b.width() / 2 - coverWidth_);
  view->setClipsToBounds(true);
  view->setImage(image);
  addSubview(view);
}

platform::Result<platform::Image> MZUpLoadWidget::blurryImage(const platform::Image& image, double blurLevel) {
  const int c = blurLevel >= 0 && blurLevel <= 1 ? static_cast<int>(blurLevel * 100) : 50;
  // The box size comes out odd: 50 gives 49, and 35 gives 33. Both 0 and 1 give -1, which is below
  // one pixel.
  return platform::boxBlurred(image, c - 1 - c % 2);
}

// Later strokes cover earlier ones: the track or outline first, then the slice, then the moving
// arc. Track and outline use the widget's current colours and width, the moving shape the layer's
// copies.
void MZUpLoadWidget::draw(platform::Canvas& canvas) const {
  View::draw(canvas);
  const Rect b = bounds();
  const double half = std::min(b.width(), b.height()) / 2;
  const platform::Point centre{b.width() / 2, b.height() / 2};
  if (type_ == 0) {
    strokeArc(canvas, {centre, 0, 2 * M_PI, half}, coverWidth_, trackColor_);
  } else if (type_ == 2) {
    strokeArc(canvas, {centre, 0, 2 * M_PI, half - coverWidth_}, coverWidth_, strokeColor_);
  }
  const MZArcPath shown = animatingLayer_->presentationPath(platform::RunLoop::main().now());
  if (shown.closed) fillPie(canvas, shown, animatingLayer_->fillColor);
  strokeArc(canvas, shown, animatingLayer_->lineWidth, animatingLayer_->strokeColor);
}
