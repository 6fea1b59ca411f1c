#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// What a thread did when it had nothing to run, counted since it was made or reset.
struct IdleCounts {
  std::size_t sleeps = 0;   // times it slept: each ends in a wake-up
  std::size_t watches = 0;  // times it watched for what it expected before sleeping
  std::size_t caught = 0;   // watches that what was expected ended
};

// A brief spin before a thread sleeps, for something expected within tens of microseconds (an
// answer, the next piece of work): met awake, it saves the thread's wake, which costs 40 to 65 µs
// on a virtual machine that halts an idle vCPU at once. The window adapts as a halt-polling idle
// loop's does: something the watch missed but that came within the limit doubles it (from 10 µs),
// something that came later or not at all halves it, and below 10 µs it closes until things come
// soon again. Eight watches in a row that caught nothing (a growing window's misses not counted)
// make the thread rest from watching for the next 256 times it would: on a machine busier than its
// CPUs the spin holds a CPU the other thread waits for, so what is expected comes just after each
// watch of the whole window ends, soon enough to grow it every time. A limit of zero turns it off.
//
// One thread watches and settles (the RunLoop's, or a DispatchQueue's worker); the limit and the
// counts may be read or set from any.
class SpinWatch {
 public:
  explicit SpinWatch(std::chrono::microseconds limit);

  void setLimit(std::chrono::microseconds limit);
  std::chrono::microseconds limit() const;
  // Back to the limit's window, with no rest and no counts.
  void reset();

  // Spins up to the window until `arrived()` answers true; answers whether it did. A watch that
  // missed is timed on to the next settle().
  template <typename Arrived>
  bool watch(Arrived&& arrived) {
    if (!begin()) return false;
    if (windowNs_ > 0) {
      const auto until = start_ + std::chrono::nanoseconds(windowNs_);
      do {
        if (arrived()) return caught();
        relax();
      } while (std::chrono::steady_clock::now() < until);
    }
    missed();
    return false;
  }
  // After the sleep that followed a watch: whether what was expected came (else the sleep ended for
  // another reason, or with it already there without a watch missing it). Sets the window.
  void settle(bool came);

  // Counted here: the watches and what they caught. Sleeps are the caller's to count.
  void countSleep() { sleeps_.fetch_add(1, std::memory_order_relaxed); }
  IdleCounts counts() const;

 private:
  bool begin();
  bool caught();
  void missed();
  static void relax();

  std::atomic<std::int64_t> limitNs_;
  std::int64_t windowNs_ = 0;
  std::chrono::steady_clock::time_point start_{};
  std::optional<std::chrono::steady_clock::time_point> missedSince_;
  int missesInARow_ = 0;
  int restingFor_ = 0;
  std::atomic<std::size_t> sleeps_{0}, watches_{0}, caught_{0};
};

// A limit from the environment variable `name` in microseconds (0 turns the watch off, at most
// 10,000: a watch is a spin, never a wait), else `fallback`.
std::chrono::microseconds watchLimitFromEnvironment(const char* name, std::chrono::microseconds fallback);

}  // namespace platform
