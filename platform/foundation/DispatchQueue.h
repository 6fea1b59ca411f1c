#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// A serial queue: background queues own one worker thread; the main queue runs on RunLoop::main().
// asyncForAnswer() reaches into RunLoop: it marks the calling thread so that the run loop it runs
// watches for the answer (RunLoop::expectAnswer).
class DispatchQueue {
 public:
  using Task = std::function<void()>;

  explicit DispatchQueue(std::string label);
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
  // the calling thread), so that loop watches briefly for the answer before it sleeps. The watch
  // spins the CPU; work whose answer comes late or not at all is queued with async().
  void asyncForAnswer(Task task);
  // Runs the task on the queue and waits for it: inline when already on this queue, and on the
  // calling thread when the queue is idle (a background queue; the queue is held meanwhile).
  void sync(const Task& task);
  // Waits until every task queued before the call has finished. Not for the main queue.
  void drain();
  bool isCurrent() const;
  bool isMain() const { return isMain_; }

  // Waits until every live background queue is idle (tests settle on this).
  static void drainAll();

 private:
  struct MainTag {};
  explicit DispatchQueue(MainTag);
  void work();
  bool runHereIfIdle(const Task& task);

  std::string label_;
  bool isMain_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace platform
