#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/SpinWatch.h"

namespace platform {

// A serial queue: background queues own one worker thread; the main queue runs on RunLoop::main().
// asyncForAnswer() reaches into RunLoop: it marks the calling thread so that the run loop it runs
// watches for the answer (RunLoop::expectAnswer); and the queue's worker, once it has run such a
// task, watches for its next one before it sleeps (a SpinWatch of its own).
class DispatchQueue {
 public:
  using Task = std::function<void()>;

  // `workWatchLimit`: the worker's watch for its next task (see asyncForAnswer); unset, the
  // environment's MZ_WORK_WATCH_US, else kWorkWatchLimit.
  explicit DispatchQueue(std::string label, std::optional<std::chrono::microseconds> workWatchLimit = std::nullopt);
  // Whether the worker takes back, and frees after each task, what it makes with
  // `makeFreedWhereMade` and another thread lets go of (`FreedWhereMade.h`).
  enum class MadeHere { FreedWhereLetGo, FreedHere };
  DispatchQueue(std::string label, MadeHere madeHere);
  ~DispatchQueue();  // runs what is queued, then joins
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  static DispatchQueue& main();

  const std::string& label() const { return label_; }
  // Queues the task and returns. Fire and forget: the calling thread's run loop sleeps as soon
  // as it has nothing to run.
  void async(Task task);
  // For work whose answer the calling thread waits for (the task posts it back to that thread's
  // run loop): queues it as async() does and tells RunLoop so (RunLoop::expectAnswer, a flag of
  // the calling thread), so that loop watches briefly for the answer before it sleeps. Once it has
  // run the task, this queue's worker in turn watches briefly for its next task before it sleeps:
  // a thread that awaits answers tends to hand on its next piece of work as soon as it has taken
  // one (a chat line after another), and meets a worker awake instead of paying its wake. Both
  // watches spin the CPU and adapt to whether they pay (SpinWatch); work whose answer comes late
  // or not at all is queued with async(), and then neither side watches.
  void asyncForAnswer(Task task);
  // The most the worker watches for its next task after one queued for an answer; zero turns the
  // watch off. Not for the main queue (the run loop has its own).
  static constexpr std::chrono::microseconds kWorkWatchLimit{200};
  // The worker's sleeps, its watches for its next task and the tasks they caught (for tests).
  IdleCounts idleCounts() const;
  // Runs the task on the queue and waits for it: inline when already on this queue, and on the
  // calling thread when the queue is idle (a background queue; the queue is held meanwhile).
  void sync(const Task& task);
  // Runs the task on the calling thread if the queue is idle (a background queue, nothing queued or
  // running), holding the queue meanwhile, and answers true; otherwise runs nothing and answers false.
  bool runHereIfIdle(const Task& task);
  // Waits until every task queued before the call has finished. Not for the main queue.
  void drain();
  bool isCurrent() const;
  bool isMain() const { return isMain_; }

  // Waits until every live background queue is idle (tests settle on this).
  static void drainAll();

 private:
  struct MainTag {};
  explicit DispatchQueue(MainTag);
  DispatchQueue(std::string label, std::optional<std::chrono::microseconds> workWatchLimit, MadeHere madeHere);
  struct Queued {
    Task task;
    bool awaited = false;  // queued by asyncForAnswer: the worker watches for the next task after it
  };
  void enqueue(Task task, bool awaited);
  void work(MadeHere madeHere);

  std::string label_;
  bool isMain_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Queued> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  // Mirrors !tasks_.empty() || stopping_ for the worker's watch, which takes no lock.
  std::atomic<bool> attention_{false};
  // The worker's watch for its next task: only the worker watches and settles it.
  SpinWatch watch_;
  std::thread worker_;
};

}  // namespace platform
