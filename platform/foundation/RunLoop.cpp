#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

// A watch's limit unless set otherwise. A store's save usually answers within tens of
// microseconds, and waking a thread that sleeps costs as much again on a machine whose idle CPUs
// halt at once (as virtual machines' often do).
constexpr std::chrono::microseconds kDefaultWatchLimit{100};

// How long past its time a look at the heap that the loop owes waits for a timer's wake instead of
// waking the loop for itself: a program at rest wakes every 5 s (a banner's move, the chat's
// heartbeat), and a short turn after such a wake (an animation's end, the heartbeat's reply) owes a
// look that its own wake, a second later, would make alone.
constexpr std::chrono::seconds kOwedLookWaitsForATimer{5};

// Set by DispatchQueue::asyncForAnswer on the thread that queues; a loop reads and clears its own.
thread_local bool tAnswerExpected = false;

}  // namespace

void RunLoop::expectAnswer() { tAnswerExpected = true; }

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

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)), watch_(kDefaultWatchLimit) {}

RunLoop& RunLoop::main() {
  // Never destroyed: I/O threads may still hand work to it while the process exits.
  static RunLoop* const loop = [] {
    auto* made = new RunLoop;
    made->setAnswerWatchLimit(watchLimitFromEnvironment("MZ_ANSWER_WATCH_US", kDefaultWatchLimit));
    return made;
  }();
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
    woken_ = false;
    thread_ = std::this_thread::get_id();
  }
  watch_.reset();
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

void RunLoop::setAnswerWatchLimit(std::chrono::microseconds limit) { watch_.setLimit(limit); }

std::chrono::microseconds RunLoop::answerWatchLimit() const { return watch_.limit(); }

RunLoop::IdleCounts RunLoop::idleCounts() const { return watch_.counts(); }

// After a turn that queued work whose answer is awaited: reads for a post for up to the window.
bool RunLoop::watchForAnswer() {
  return watch_.watch([&posted = hasPosted_] { return posted.load(std::memory_order_acquire); });
}

// With the lock held and nothing posted: sleeps until a post, wake() (or stop(), for run()), the
// next timer on the system clock, or `deadline`.
void RunLoop::sleepLocked(std::unique_lock<std::mutex>& lock, std::optional<std::chrono::steady_clock::time_point> deadline,
                          bool untilStop) {
  auto wakeAt = deadline;
  auto pred = [&] { return (untilStop && stopped_) || woken_ || !posted_.empty(); };
  // The next timer on the system clock.
  auto nextTimer = [&]() -> std::optional<std::chrono::steady_clock::time_point> {
    if (clock_->isManual()) return std::nullopt;
    for (const auto& [key, state] : timers_) {
      if (!state->valid) continue;
      return std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::max(Duration::zero(), key.first - clock_->now()));
    }
    return std::nullopt;
  };
  std::optional<std::chrono::steady_clock::time_point> lookAt;
  if (heapReturn_) {
    // Outside the lock: a trim takes milliseconds, and other threads post meanwhile.
    const std::size_t looks = heapReturn_->looks();
    lock.unlock();
    lookAt = heapReturn_->idle(std::chrono::steady_clock::now(), std::exchange(ranSinceSleep_, false));
    lock.lock();
    // A look is a turn of its own: the caller asks its condition again before the loop sleeps.
    if (heapReturn_->looks() != looks || pred()) {
      woken_ = false;
      const bool posted = !posted_.empty();
      lock.unlock();
      watch_.settle(posted);
      return;
    }
  }
  const auto timerAt = nextTimer();
  // A timer that falls due soon after the owed look wakes the loop anyway, and the look is made as
  // the loop rests after that timer's turn: no wake of its own for it.
  if (lookAt && !(timerAt && *timerAt <= *lookAt + kOwedLookWaitsForATimer)) {
    wakeAt = wakeAt ? std::min(*wakeAt, *lookAt) : *lookAt;
  }
  if (timerAt) wakeAt = wakeAt ? std::min(*wakeAt, *timerAt) : *timerAt;
  watch_.countSleep();
  if (wakeAt) {
    wake_.wait_until(lock, *wakeAt, pred);
  } else {
    wake_.wait(lock, pred);
  }
  woken_ = false;
  const bool posted = !posted_.empty();
  lock.unlock();
  watch_.settle(posted);
}

void RunLoop::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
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
  if (count > 0) ranSinceSleep_ = true;
  return count;
}

void RunLoop::returnFreeHeapWhenIdle(std::unique_ptr<HeapReturn> heapReturn) { heapReturn_ = std::move(heapReturn); }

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
    if (std::exchange(tAnswerExpected, false) && watchForAnswer()) continue;
    std::unique_lock lock(mutex_);
    if (!posted_.empty()) {
      lock.unlock();
      watch_.settle(true);
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      watch_.settle(false);
      return done();
    }
    sleepLocked(lock, deadline, false);
  }
}

std::size_t RunLoop::runOnce(std::chrono::milliseconds realTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + realTimeout;
  if (const std::size_t ran = runPending()) return ran;
  if (!(std::exchange(tAnswerExpected, false) && watchForAnswer())) {
    std::unique_lock lock(mutex_);
    if (posted_.empty()) {
      sleepLocked(lock, deadline, false);
    } else {
      lock.unlock();
      watch_.settle(true);
    }
  }
  return runPending();
}

void RunLoop::run() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
    thread_ = std::this_thread::get_id();
  }
  for (;;) {
    runPending();
    if (std::exchange(tAnswerExpected, false) && watchForAnswer()) continue;
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    if (!posted_.empty()) {
      lock.unlock();
      watch_.settle(true);
      continue;
    }
    sleepLocked(lock, std::nullopt, true);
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
