/*
 * Derives the shown value from the time elapsed since the start, not from a count of steps, so
 * late timer calls do not stretch the count. countFrom shows the first text and starts a repeating
 * timer, and step ends it.
 */
#include "platform/ui/CountingLabel.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

double CountingLabel::easeOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  // Fast first, then slowing: halfway through the time, 1 - 0.5^3 = 0.875 of the distance is
  // covered.
  return 1 - std::pow(1 - t, 3);
}

double CountingLabel::currentValue() const {
  if (!start_) return to_;
  const double elapsed = std::chrono::duration<double>(RunLoop::main().now() - *start_).count();
  if (duration_ <= 0 || elapsed >= duration_) return to_;
  return from_ + (to_ - from_) * easeOut(elapsed / duration_);
}

void CountingLabel::countFrom(double from, double to, double duration) {
  timer_.invalidate();
  from_ = from;
  to_ = to;
  duration_ = duration;
  start_ = RunLoop::main().now();
  step();
  // A duration of zero or less already ended in that first step, so no timer is needed.
  if (!start_) return;
  // Weak, so the timer does not keep the label alive.
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = RunLoop::main().schedule(
      std::chrono::duration_cast<Duration>(std::chrono::duration<double>(kStep)),
      [weak] {
        if (auto self = std::static_pointer_cast<CountingLabel>(weak.lock())) self->step();
      },
      true);
}

void CountingLabel::step() {
  const double value = currentValue();
  const bool ended = !start_ || std::chrono::duration<double>(RunLoop::main().now() - *start_).count() >= duration_;
  if (format_) setText(format_(ended ? to_ : value));
  if (ended) {
    start_.reset();
    timer_.invalidate();
  }
}

}  // namespace platform
