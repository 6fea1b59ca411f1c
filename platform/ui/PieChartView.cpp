/*
 * Turns the data source's values into angle ranges, then draws them as ring sectors and finds the
 * slice under a touch. A reload copies values and colours, so later drawing and touches don't ask
 * the source again. Slice angles are relative to startAngle, which drawing adds and hit testing
 * subtracts. loadStart_ drives the sweep of the animation, while a timer reports its end.
 */
#include "platform/ui/PieChartView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/graphics/Canvas.h"

namespace platform {

PieChartView::PieChartView(Rect frame) : View(frame) {}

Point PieChartView::pieCenter() const {
  const Rect b = bounds();
  return {b.width() / 2, b.height() / 2};
}

double PieChartView::pieRadius() const {
  const Rect b = bounds();
  return std::min(b.width(), b.height()) / 2;
}

double PieChartView::holeRadius() const {
  const double r = pieRadius();
  // With a radius of 90, a ratio of 0.5 gives a hole of 45 and a ratio of 0 gives 30.
  return innerRatio <= 0 || innerRatio > 1 ? r / 3 : r * innerRatio;
}

void PieChartView::reloadData() {
  // Stopping the earlier timer keeps a reload in mid-animation from reporting the end of the old
  // one.
  timer_.invalidate();
  slices_.clear();
  // The selection is dropped without the delegate's deselect calls.
  selected_.reset();
  auto source = dataSource_.lock();
  const std::size_t n = source ? source->numberOfSlicesInPieChart(*this) : 0;
  double total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Slice slice;
    slice.value = std::max(0.0, source->valueForSliceAtIndex(*this, i));
    slice.color = source->colorForSliceAtIndex(*this, i);
    total += slice.value;
    slices_.push_back(slice);
  }
  double at = 0;
  for (auto& slice : slices_) {
    slice.startAngle = at;
    // Values 1, 1, 2 end at π/2, π and 2π. When all are zero, each slice is empty: it is neither
    // drawn nor hit.
    at += total > 0 ? slice.value / total * 2 * kPi : 0;
    slice.endAngle = at;
  }
  loadStart_ = RunLoop::main().now();
  const double seconds = kAnimationDuration / (animationSpeed > 0 ? animationSpeed : 1);
  // The weak pointer lets the pie go while the timer is pending; it needs the pie to be owned by a
  // shared_ptr.
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = RunLoop::main().schedule(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)), [weak] {
    if (auto self = std::static_pointer_cast<PieChartView>(weak.lock())) self->finishLoading();
  });
}

void PieChartView::finishLoading() {
  // Cleared before the call, so the delegate sees progress 1 and a reload it starts keeps its own
  // start time.
  loadStart_.reset();
  if (auto delegate = delegate_.lock()) delegate->didFinishLoading(*this);
}

double PieChartView::loadProgress() const {
  if (!loadStart_) return 1;
  const double seconds = kAnimationDuration / (animationSpeed > 0 ? animationSpeed : 1);
  return std::clamp(std::chrono::duration<double>(RunLoop::main().now() - *loadStart_).count() / seconds, 0.0, 1.0);
}

void PieChartView::clearSlices() {
  // The load dropped here does not report didFinishLoading.
  timer_.invalidate();
  loadStart_.reset();
  slices_.clear();
  selected_.reset();
}

bool PieChartView::setSliceSelectedAtIndex(std::size_t index) {
  if (index >= slices_.size()) return false;
  // The slice selected before lets go first, so what the question wrote stays.
  if (selected_ && *selected_ != index) setSliceDeselectedAtIndex(*selected_);
  auto delegate = delegate_.lock();
  // A refusal leaves nothing selected if another slice has just let go.
  if (delegate && !delegate->shouldSelectSliceAtIndex(*this, index)) return false;
  if (delegate) delegate->willSelectSliceAtIndex(*this, index);
  selected_ = index;
  if (delegate) delegate->didSelectSliceAtIndex(*this, index);
  return true;
}

void PieChartView::setSliceDeselectedAtIndex(std::size_t index) {
  if (!selected_ || *selected_ != index) return;
  auto delegate = delegate_.lock();
  if (delegate) delegate->willDeselectSliceAtIndex(*this, index);
  // The delegate still finds the index selected in the will call, and no selection in the did
  // call.
  selected_.reset();
  if (delegate) delegate->didDeselectSliceAtIndex(*this, index);
}

std::optional<std::size_t> PieChartView::sliceAtPoint(Point location) const {
  const Point c = pieCenter();
  const double dx = location.x - c.x, dy = location.y - c.y;
  const double distance = std::hypot(dx, dy);
  if (distance < holeRadius() || distance > pieRadius()) return std::nullopt;
  // With y growing downwards, atan2 grows clockwise. For startAngle π/2, a point straight above
  // the centre gives -π/2 - π/2 = -π, which wraps to π.
  double angle = std::atan2(dy, dx) - startAngle;
  while (angle < 0) angle += 2 * kPi;
  while (angle >= 2 * kPi) angle -= 2 * kPi;
  for (std::size_t i = 0; i < slices_.size(); ++i) {
    // The end is exclusive, so a shared edge belongs to the later slice.
    if (angle >= slices_[i].startAngle && angle < slices_[i].endAngle) return i;
  }
  return std::nullopt;
}

void PieChartView::touch(Point location) {
  if (!isUserInteractionEnabled()) return;
  const auto index = sliceAtPoint(location);
  if (!index) return;
  if (selected_ && *selected_ == *index) {
    setSliceDeselectedAtIndex(*index);
    return;
  }
  setSliceSelectedAtIndex(*index);
}

void PieChartView::draw(Canvas& canvas) const {
  View::draw(canvas);
  const Point c = pieCenter();
  if (isPlaceholderShown()) {
    canvas.fillCircle(c, placeholderRadius(), placeholderColor());
    return;
  }
  // Ring sectors as polygons: the outer arc one way, the hole's arc back.
  const double reach = 2 * kPi * loadProgress();
  const double outer = pieRadius(), inner = holeRadius();
  for (const auto& slice : slices_) {
    // The sweep cuts off the slice it is passing through and skips those beyond: at half progress
    // nothing past π is drawn.
    const double from = slice.startAngle, to = std::min(slice.endAngle, reach);
    if (to <= from) continue;
    // Steps of about two degrees keep the arcs smooth, with at least two for a thin slice.
    const int steps = std::max(2, static_cast<int>((to - from) / (kPi / 90)));
    std::vector<Point> ring;
    for (int i = 0; i <= steps; ++i) {
      const double a = startAngle + from + (to - from) * i / steps;
      ring.push_back({c.x + outer * std::cos(a), c.y + outer * std::sin(a)});
    }
    // Going backwards along the hole keeps the outline from crossing itself.
    for (int i = steps; i >= 0; --i) {
      const double a = startAngle + from + (to - from) * i / steps;
      ring.push_back({c.x + inner * std::cos(a), c.y + inner * std::sin(a)});
    }
    canvas.fillPolygon(ring, slice.color);
  }
}

std::string PieChartView::displayedText() const {
  if (slices_.empty()) return "pie (empty)";
  std::ostringstream out;
  out << "pie:";
  // The selected value carries a star, as in "pie: 1 2* 3".
  for (std::size_t i = 0; i < slices_.size(); ++i) out << (i ? " " : " ") << slices_[i].value << (selected_ == i ? "*" : "");
  return out.str();
}

}  // namespace platform
