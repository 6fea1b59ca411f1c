#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/HeapReturn.h"
#include "platform/foundation/SpinWatch.h"

namespace platform {

// A scheduled task on a run loop. Copies share one timer; invalidate() stops it.
class Timer {
 public:
  Timer() = default;
  void invalidate();
  bool isValid() const;

 private:
  friend class RunLoop;
  struct State;
  explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The main thread's loop: tasks posted from any thread plus timers on an injectable clock.
// The program runs it for real; tests drive it with a manual clock and advance().
class RunLoop {
 public:
  using Task = std::function<void()>;

  explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SystemClock>());
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The application's main loop. Its thread is the one that last ran or reset it.
  static RunLoop& main();
  // Drops every task and timer, installs a clock and binds the loop to the calling thread.
  void reset(std::shared_ptr<Clock> clock);

  // Read under the loop's lock: reset() may swap the clock from another thread.
  Clock& clock() const { return *sharedClock(); }
  std::shared_ptr<Clock> sharedClock() const;
  TimePoint now() const { return sharedClock()->now(); }

  // Thread-safe; the task runs on the loop's thread in posting order.
  void post(Task task);
  // Thread-safe. A repeating timer fires every `interval` until invalidated.
  Timer schedule(Duration delay, Task task, bool repeats = false);

  // Runs the tasks posted so far and the timers that are due; answers how many ran.
  std::size_t runPending();
  // Manual clocks only: moves time forward, firing each due timer at its own time, in order.
  void advance(Duration by);
  // Runs posted work until `done` answers true or `realTimeout` of wall time passes. Timers fire
  // too when the clock is the system's. `done` is asked again after each turn that ran something
  // and after wake(); the loop sleeps in between, so a thread that changes what `done` reads
  // without posting here calls wake().
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout);
  // Runs what is posted and due; when that was nothing, sleeps until a post, a timer, wake() or
  // `realTimeout`, and runs what came. Answers how many tasks and timers ran.
  std::size_t runOnce(std::chrono::milliseconds realTimeout);
  // Runs until stop(); waits for posts and timers in between.
  void run();
  void stop();
  // Thread-safe: a loop asleep in runUntil() or runOnce() wakes and asks its condition again.
  void wake();

  // The watch for an awaited answer. A thread that queued work whose answer it waits for
  // (DispatchQueue::asyncForAnswer) says so here; the flag is the calling thread's own
  // (thread_local), so it is the loop that thread runs, if any, that watches. Before it next
  // sleeps, that loop reads for a post in a spin of up to its watch window (a SpinWatch, which says
  // how the window adapts), taking no lock: an answer a few tens of microseconds away is met awake
  // instead of through a thread's wake.
  static void expectAnswer();
  // The most a watch lasts; zero turns the watch off. RunLoop::main() starts from the environment's
  // MZ_ANSWER_WATCH_US when it is set, else from 100 µs.
  void setAnswerWatchLimit(std::chrono::microseconds limit);
  std::chrono::microseconds answerWatchLimit() const;

  // What the loop did when it had nothing to run, counted since it was made or reset.
  using IdleCounts = platform::IdleCounts;
  IdleCounts idleCounts() const;

  // Free memory held by the allocator goes back to the system as the loop rests (HeapReturn says
  // when): set once, before the loop runs, by the process's heap setting. Kept across reset().
  void returnFreeHeapWhenIdle(std::unique_ptr<HeapReturn> heapReturn);
  // Nothing unless set; read on the loop's thread.
  const HeapReturn* heapReturn() const { return heapReturn_.get(); }

  bool isLoopThread() const { return std::this_thread::get_id() == thread_; }
  std::size_t pendingTimerCount() const;
  // When the first valid timer is due; none when no timer is.
  std::optional<TimePoint> nextDue() const;
  // Whether a posted task waits to run.
  bool hasPosted() const { return hasPosted_.load(std::memory_order_acquire); }
  // Timers the loop still holds, valid or not: invalidated ones are dropped as they pile up.
  std::size_t heldTimerCount() const;

 private:
  struct Entry;
  bool fireOneDueTimer(TimePoint upTo);
  std::deque<Task> takePosted();
  bool watchForAnswer();
  void sleepLocked(std::unique_lock<std::mutex>& lock, std::optional<std::chrono::steady_clock::time_point> deadline,
                   bool untilStop);

  std::shared_ptr<Clock> clock_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> posted_;
  // Mirrors !posted_.empty() for the brief watch before the loop sleeps, which takes no lock.
  std::atomic<bool> hasPosted_{false};
  std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Timer::State>> timers_;
  std::uint64_t sequence_ = 0;
  // Invalidations since the last purge; shared with the timers, which may outlive a reset.
  std::shared_ptr<std::atomic<std::size_t>> invalidated_ = std::make_shared<std::atomic<std::size_t>>(0);
  void purgeInvalidatedLocked();
  bool stopped_ = false;
  bool woken_ = false;
  // The watch for an awaited answer: the loop's thread watches and settles it.
  SpinWatch watch_;
  std::thread::id thread_ = std::this_thread::get_id();
  std::unique_ptr<HeapReturn> heapReturn_;
  // Whether a turn ran something since the loop last slept; the loop's thread only.
  bool ranSinceSleep_ = false;
};

}  // namespace platform
