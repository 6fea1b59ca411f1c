#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

// How long a loop that handed work to a background queue watches for the answer before it sleeps.
// A store's save or page read usually answers within tens of microseconds, and waking a thread that
// sleeps costs as much again on a machine whose idle CPUs halt at once (as virtual machines' often
// do). A loop that handed nothing off sleeps at once.
constexpr auto kWatchBeforeSleep = std::chrono::microseconds(100);

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Set by DispatchQueue::async on the thread that queues; a loop reads and clears its own.
thread_local bool tHandedOff = false;

}  // namespace

void RunLoop::noteHandOff() { tHandedOff = true; }

struct Timer::State {
  RunLoop::Task task;
  Duration interval{};
  bool repeats = false;
  std::atomic<bool> valid{true};
  std::shared_ptr<std::atomic<std::size_t>> invalidated;
};

void Timer::invalidate() {
  if (state_ && state_->valid.exchange(false) && state_->invalidated) ++*state_->invalidated;
}

bool Timer::isValid() const { return state_ && state_->valid; }

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

RunLoop& RunLoop::main() {
  // Never destroyed: I/O threads may still hand work to it while the process exits.
  static RunLoop* const loop = new RunLoop;
  return *loop;
}

std::shared_ptr<Clock> RunLoop::sharedClock() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

void RunLoop::reset(std::shared_ptr<Clock> clock) {
  std::deque<Task> dropped;
  std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Timer::State>> droppedTimers;
  {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
    dropped.swap(posted_);
    hasPosted_ = false;
    droppedTimers.swap(timers_);
    invalidated_ = std::make_shared<std::atomic<std::size_t>>(0);
    stopped_ = false;
    thread_ = std::this_thread::get_id();
  }
  for (auto& [key, state] : droppedTimers) state->valid = false;
  // Destroyed outside the lock: a task's captures may post or schedule on destruction.
}

void RunLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
    hasPosted_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
}

Timer RunLoop::schedule(Duration delay, Task task, bool repeats) {
  auto state = std::make_shared<Timer::State>();
  state->task = std::move(task);
  state->interval = delay;
  state->repeats = repeats;
  {
    std::lock_guard lock(mutex_);
    state->invalidated = invalidated_;
    purgeInvalidatedLocked();
    auto due = std::chrono::time_point_cast<TimePoint::duration>(clock_->now() + delay);
    timers_.emplace(std::make_pair(due, sequence_++), state);
  }
  wake_.notify_all();
  return Timer(state);
}

// A timer invalidated long before it falls due (a read time-out served at once) would otherwise
// stay until its time; once they make up half of what is held, one pass drops them all.
void RunLoop::purgeInvalidatedLocked() {
  const std::size_t invalid = invalidated_->load();
  if (invalid < 64 || invalid * 2 < timers_.size()) return;
  std::erase_if(timers_, [](const auto& entry) { return !entry.second->valid; });
  invalidated_->store(0);
}

std::size_t RunLoop::heldTimerCount() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

std::deque<RunLoop::Task> RunLoop::takePosted() {
  std::lock_guard lock(mutex_);
  std::deque<Task> tasks;
  tasks.swap(posted_);
  hasPosted_.store(false, std::memory_order_relaxed);
  return tasks;
}

bool RunLoop::postArrivesSoon() const {
  const auto until = std::chrono::steady_clock::now() + kWatchBeforeSleep;
  do {
    if (hasPosted_.load(std::memory_order_acquire)) return true;
    cpuRelax();
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

std::optional<TimePoint> RunLoop::nextDue() const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, state] : timers_) {
    if (state->valid) return key.first;
  }
  return std::nullopt;
}

std::size_t RunLoop::pendingTimerCount() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& [key, state] : timers_) n += state->valid ? 1 : 0;
  return n;
}

bool RunLoop::fireOneDueTimer(TimePoint upTo) {
  std::shared_ptr<Timer::State> state;
  {
    std::lock_guard lock(mutex_);
    while (!timers_.empty()) {
      auto it = timers_.begin();
      if (!it->second->valid) {
        timers_.erase(it);
        continue;
      }
      if (it->first.first > upTo) return false;
      state = it->second;
      auto due = it->first.first;
      timers_.erase(it);
      if (state->repeats) {
        auto step = std::max(std::chrono::duration_cast<TimePoint::duration>(state->interval), TimePoint::duration(1));
        timers_.emplace(std::make_pair(due + step, sequence_++), state);
      }
      break;
    }
  }
  if (!state) return false;
  if (!state->repeats) state->valid = false;
  state->task();
  return true;
}

std::size_t RunLoop::runPending() {
  std::size_t count = 0;
  auto tasks = takePosted();
  for (auto& task : tasks) {
    task();
    ++count;
  }
  // Only timers due now; a repeating timer due again is left for the next turn.
  const TimePoint now = this->now();
  std::size_t budget = pendingTimerCount();
  while (budget-- > 0 && fireOneDueTimer(now)) ++count;
  return count;
}

void RunLoop::advance(Duration by) {
  const auto clock = sharedClock();
  auto* manual = dynamic_cast<ManualClock*>(clock.get());
  if (!manual) throw std::logic_error("RunLoop::advance needs a manual clock");
  const TimePoint target = std::chrono::time_point_cast<TimePoint::duration>(manual->now() + by);
  for (;;) {
    for (auto& task : takePosted()) task();
    auto due = nextDue();
    if (!due || *due > target) break;
    if (*due > manual->now()) manual->set(*due);
    fireOneDueTimer(*due);
  }
  manual->set(target);
  runPending();
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + realTimeout;
  for (;;) {
    runPending();
    if (done()) return true;
    if (std::exchange(tHandedOff, false) && postArrivesSoon()) continue;
    std::unique_lock lock(mutex_);
    if (!posted_.empty()) continue;
    auto wakeAt = deadline;
    if (!clock_->isManual()) {
      for (const auto& [key, state] : timers_) {
        if (!state->valid) continue;
        auto untilDue = key.first - clock_->now();
        wakeAt = std::min(wakeAt, std::chrono::steady_clock::now() +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(untilDue));
        break;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // Re-check now and then: `done` may turn on work of another thread that posts nothing here.
    wakeAt = std::min(wakeAt, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    wake_.wait_until(lock, wakeAt, [&] { return !posted_.empty(); });
  }
}

void RunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
    thread_ = std::this_thread::get_id();
  }
  for (;;) {
    runPending();
    if (std::exchange(tHandedOff, false) && postArrivesSoon()) continue;
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (!posted_.empty()) continue;
    std::optional<TimePoint> due;
    for (const auto& [key, state] : timers_) {
      if (state->valid) {
        due = key.first;
        break;
      }
    }
    auto pred = [&] { return stopped_ || !posted_.empty(); };
    if (due && !clock_->isManual()) {
      wake_.wait_for(lock, std::max(Duration::zero(), *due - clock_->now()), pred);
    } else {
      wake_.wait(lock, pred);
    }
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

}  // namespace platform
