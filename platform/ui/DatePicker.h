#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Control.h"

namespace platform {

// A date wheel. The program's setDate() reports nothing; a person's choice (pickDate) reports
// a value change. Dates are kept between the minimum and maximum when they are set.
class DatePicker : public Control {
 public:
  enum class Mode { Time, Date, DateAndTime, CountDownTimer };

  explicit DatePicker(Rect frame = Rect(0, 0, 320, 216)) : Control(frame) {}

  Mode mode() const { return mode_; }
  void setMode(Mode m) { mode_ = m; }
  std::optional<TimePoint> date() const { return date_; }
  void setDate(TimePoint d, bool animated = false) {
    (void)animated;
    date_ = clamp(d);
  }
  std::optional<TimePoint> minimumDate() const { return min_; }
  void setMinimumDate(std::optional<TimePoint> d) { min_ = d; }
  std::optional<TimePoint> maximumDate() const { return max_; }
  void setMaximumDate(std::optional<TimePoint> d) { max_ = d; }
  int minuteInterval() const { return minuteInterval_; }
  void setMinuteInterval(int m) { minuteInterval_ = m > 0 ? m : 1; }
  double countDownDuration() const { return countDown_; }
  void setCountDownDuration(double s) { countDown_ = s < 0 ? 0 : s; }
  // Seconds east of UTC the wheel shows its date in (Asia/Shanghai unless set).
  int timeZoneOffset() const { return tzOffset_; }
  void setTimeZoneOffset(int seconds) { tzOffset_ = seconds; }

  bool pickDate(TimePoint d) {
    if (!canTakeTouches()) return false;
    date_ = clamp(d);
    sendActions(kValueChanged);
    return true;
  }
  bool pickCountDown(double seconds) {
    if (!canTakeTouches()) return false;
    setCountDownDuration(seconds);
    sendActions(kValueChanged);
    return true;
  }

  // What each column shows at rest, in the wheel's time zone: "2026" "12" "16" for a date,
  // "2026-12-16" "10" "05" for both, "10" "05" for a time (and a countdown's date); none before a
  // date is set.
  std::vector<std::string> columnTitles() const;
  // The chosen columns in the middle band between two hairlines, as a wheel of rows draws them.
  void draw(Canvas& canvas) const override;

 private:
  TimePoint clamp(TimePoint d) const {
    if (min_ && d < *min_) return *min_;
    if (max_ && d > *max_) return *max_;
    return d;
  }
  Mode mode_ = Mode::DateAndTime;
  std::optional<TimePoint> date_;
  std::optional<TimePoint> min_;
  std::optional<TimePoint> max_;
  int minuteInterval_ = 1;
  double countDown_ = 0;
  int tzOffset_ = 8 * 3600;
};

}  // namespace platform
