#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

using TimePoint = std::chrono::system_clock::time_point;
using Duration = std::chrono::nanoseconds;

// The one source of "now" for timers and dates, so tests can move time by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Manual clocks move only when told; the run loop needs to know so it never waits for them.
  virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
};

class ManualClock final : public Clock {
 public:
  // 2026-01-01 00:00:00 UTC: a fixed, readable start for tests.
  static constexpr std::chrono::seconds kDefaultStart{1767225600};

  explicit ManualClock(TimePoint start = TimePoint(kDefaultStart)) : now_(start) {}

  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  bool isManual() const override { return true; }

  void set(TimePoint t) {
    std::lock_guard lock(mutex_);
    now_ = t;
  }

 private:
  mutable std::mutex mutex_;
  TimePoint now_;
};

// Seconds since 1970 as a double, the unit most stored dates use.
inline double toUnixSeconds(TimePoint t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}
inline TimePoint fromUnixSeconds(double s) {
  return TimePoint(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(s)));
}

// Dates read from outside (files, the keychain, server text) are taken only within about 145
// years of 1970 (1824 to 2115): there the nanosecond clock cannot overflow, not even in the
// difference of two such dates. Nothing for anything else, NaN and infinities included.
inline constexpr double kMaximumUnixSeconds = 4.6e9;
inline std::optional<TimePoint> checkedFromUnixSeconds(double s) {
  if (!(s >= -kMaximumUnixSeconds && s <= kMaximumUnixSeconds)) return std::nullopt;
  return fromUnixSeconds(s);
}

}  // namespace platform
