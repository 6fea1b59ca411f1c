#include "platform/foundation/SpinWatch.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

// A window grows from this and shrinks to nothing below it.
constexpr std::int64_t kGrowStartNs = 10'000;
constexpr int kMissesBeforeRest = 8;
constexpr int kRestWatches = 256;
constexpr long long kMostMicros = 10'000;

std::int64_t nanosOf(std::chrono::microseconds limit) {
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count());
}

}  // namespace

SpinWatch::SpinWatch(std::chrono::microseconds limit) : limitNs_(nanosOf(limit)), windowNs_(nanosOf(limit)) {}

void SpinWatch::setLimit(std::chrono::microseconds limit) { limitNs_.store(nanosOf(limit), std::memory_order_relaxed); }

std::chrono::microseconds SpinWatch::limit() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(limitNs_.load(std::memory_order_relaxed)));
}

void SpinWatch::reset() {
  windowNs_ = limitNs_.load(std::memory_order_relaxed);
  missedSince_.reset();
  missesInARow_ = 0;
  restingFor_ = 0;
  sleeps_ = 0;
  watches_ = 0;
  caught_ = 0;
}

IdleCounts SpinWatch::counts() const { return {sleeps_.load(), watches_.load(), caught_.load()}; }

bool SpinWatch::begin() {
  const std::int64_t limit = limitNs_.load(std::memory_order_relaxed);
  if (limit <= 0) return false;
  // Judged here, once the last miss was settled: a miss that only showed the window still too short
  // was taken back from the run.
  if (missesInARow_ >= kMissesBeforeRest) {
    missesInARow_ = 0;
    restingFor_ = kRestWatches;
    windowNs_ = 0;
  }
  if (restingFor_ > 0) {
    --restingFor_;
    return false;
  }
  windowNs_ = std::min(windowNs_, limit);
  start_ = std::chrono::steady_clock::now();
  if (windowNs_ > 0) watches_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool SpinWatch::caught() {
  caught_.fetch_add(1, std::memory_order_relaxed);
  missesInARow_ = 0;
  return true;
}

void SpinWatch::missed() {
  if (windowNs_ > 0) ++missesInARow_;
  missedSince_ = start_;
}

// Something missed that came within the limit would have been caught by a longer watch: the window
// doubles. Something that came later, or not at all, was not worth watching for: the window halves,
// and below the first step it closes, until things come soon again. A miss of a window below half
// the limit, by something that came within the limit, is taken back from the run towards a rest: it
// says the window is growing towards the time things come at, not that watching does not pay.
// Counted, such misses made a window that had closed (a rest, things late for a while) rest again
// before it could grow back, and again after each rest: a worker whose next task came 100 µs after
// its last spent its watches from 10 µs up, rested, and slept before nearly every task.
void SpinWatch::settle(bool came) {
  if (!missedSince_) return;
  const auto waited = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - *missedSince_).count();
  missedSince_.reset();
  const std::int64_t limit = limitNs_.load(std::memory_order_relaxed);
  if (came && waited <= limit) {
    if (windowNs_ > 0 && windowNs_ * 2 < limit && missesInARow_ > 0) --missesInARow_;
    windowNs_ = std::min(limit, windowNs_ == 0 ? kGrowStartNs : windowNs_ * 2);
  } else {
    windowNs_ /= 2;
    if (windowNs_ < kGrowStartNs) windowNs_ = 0;
  }
}

void SpinWatch::relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

std::chrono::microseconds watchLimitFromEnvironment(const char* name, std::chrono::microseconds fallback) {
  const char* set = std::getenv(name);
  if (!set || !*set) return fallback;
  char* end = nullptr;
  const long long micros = std::strtoll(set, &end, 10);
  if (*end != '\0' || micros < 0) return fallback;
  return std::chrono::microseconds(std::min(micros, kMostMicros));
}

}  // namespace platform
