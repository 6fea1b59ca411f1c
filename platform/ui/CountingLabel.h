#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"

namespace platform {

// A label that counts from one value to another over a duration with an ease-out curve, on the
// main loop's clock: each step's text comes from the format, and the last step shows exactly the
// end value.
class CountingLabel : public Label {
 public:
  using Format = std::function<std::string(double)>;
  static constexpr double kStep = 1.0 / 30;  // seconds between two texts

  CountingLabel() = default;
  explicit CountingLabel(Rect frame) : Label(frame) {}
  ~CountingLabel() override { timer_.invalidate(); }

  void setFormat(Format format) { format_ = std::move(format); }
  // Starts counting now; a count already running stops where it stands.
  void countFrom(double from, double to, double duration);
  bool isCounting() const { return start_.has_value(); }
  // The value at the main loop's current time (the end value once the count has ended).
  double currentValue() const;
  // The ease-out curve: 1 - (1 - t)^3 for t in 0..1.
  static double easeOut(double t);

 private:
  void step();

  Format format_;
  double from_ = 0, to_ = 0, duration_ = 0;
  std::optional<TimePoint> start_;
  Timer timer_;
};

}  // namespace platform
