#include "platform/foundation/DispatchQueue.h"

#include <map>
#include <set>
#include <utility>

#include "platform/foundation/FreedWhereMade.h"
#include "platform/foundation/RunLoop.h"

namespace platform {
namespace {

// Every live background queue. A queue may be destroyed during static destruction (one held by a
// function-local static, such as a shared manager's), in any order with this file's own statics, so
// the registry is made once and never destroyed: it outlives every queue.
struct Registry {
  std::mutex mutex;
  std::set<DispatchQueue*> queues;
  // drainAll pins the queues it looks at, so a queue destroyed meanwhile waits for it to let go.
  std::map<const DispatchQueue*, int> pins;
  std::condition_variable unpinned;
};
Registry& registry() {
  static auto* const r = new Registry;
  return *r;
}
thread_local const DispatchQueue* tCurrentQueue = nullptr;
// Set when a queue was destroyed by one of its own tasks: its worker must leave without touching it.
thread_local bool tQueueDestroyedFromWithin = false;
// Set when a task that sync() ran on the calling thread destroyed its queue: sync must not touch it.
thread_local bool tSyncQueueDestroyed = false;

}  // namespace

DispatchQueue::DispatchQueue(std::string label, std::optional<std::chrono::microseconds> workWatchLimit)
    : DispatchQueue(std::move(label), workWatchLimit, MadeHere::FreedWhereLetGo) {}

DispatchQueue::DispatchQueue(std::string label, MadeHere madeHere) : DispatchQueue(std::move(label), std::nullopt, madeHere) {}

DispatchQueue::DispatchQueue(std::string label, std::optional<std::chrono::microseconds> workWatchLimit, MadeHere madeHere)
    : label_(std::move(label)),
      watch_(workWatchLimit ? *workWatchLimit : watchLimitFromEnvironment("MZ_WORK_WATCH_US", kWorkWatchLimit)) {
  // The queue owns its worker and joins it as it goes, so the worker never outlives `this`.
  worker_ = std::thread([this, madeHere] { work(madeHere); });
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.queues.insert(this);
}

DispatchQueue::DispatchQueue(MainTag) : label_("main"), isMain_(true), watch_(std::chrono::microseconds(0)) {}

DispatchQueue::~DispatchQueue() {
  if (isMain_) return;
  {
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    r.queues.erase(this);
    r.unpinned.wait(lock, [&] { return r.pins.find(this) == r.pins.end(); });
  }
  const bool fromWithin = tCurrentQueue == this;
  if (fromWithin && std::this_thread::get_id() == worker_.get_id()) {
    // The last owner let go inside one of this queue's tasks (a context whose task held it): a
    // thread cannot join itself, so what is still queued runs here, on the queue's own thread, in
    // order, and the worker leaves as soon as that task returns.
    std::deque<Queued> rest;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      attention_ = true;
      rest.swap(tasks_);
    }
    for (auto& queued : rest) queued.task();
    tQueueDestroyedFromWithin = true;
    worker_.detach();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    attention_.store(true, std::memory_order_release);
    // A task sync() runs on this thread let the last owner go: the queue is let go of here, so the
    // worker runs what is still queued and leaves, and sync leaves the queue alone once it returns.
    if (fromWithin) busy_ = false;
  }
  if (fromWithin) tSyncQueueDestroyed = true;
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

DispatchQueue& DispatchQueue::main() {
  static DispatchQueue queue{MainTag{}};
  return queue;
}

void DispatchQueue::async(Task task) { enqueue(std::move(task), false); }

void DispatchQueue::asyncForAnswer(Task task) {
  const bool handsOff = !isMain_;
  enqueue(std::move(task), true);
  if (handsOff) RunLoop::expectAnswer();
}

void DispatchQueue::enqueue(Task task, bool awaited) {
  if (isMain_) {
    RunLoop::main().post(std::move(task));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back({std::move(task), awaited});
    attention_.store(true, std::memory_order_release);
  }
  // Cheap when the worker is watching: nothing waits on the condition then.
  wake_.notify_all();
}

IdleCounts DispatchQueue::idleCounts() const { return watch_.counts(); }

void DispatchQueue::sync(const Task& task) {
  if (isCurrent()) {
    task();
    return;
  }
  if (!isMain_ && runHereIfIdle(task)) return;
  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false;
  async([&] {
    task();
    std::lock_guard lock(doneMutex);
    done = true;
    doneCv.notify_all();
  });
  std::unique_lock lock(doneMutex);
  doneCv.wait(lock, [&] { return done; });
}

// The caller waits for the task anyway, so an idle queue runs it on the calling thread: the queue
// is held (busy) meanwhile, so nothing else of it runs and it stays serial, and no thread is woken
// to run it and then again to wake the caller. Tasks queued meanwhile wait for it, as they would.
bool DispatchQueue::runHereIfIdle(const Task& task) {
  {
    std::lock_guard lock(mutex_);
    if (busy_ || stopping_ || !tasks_.empty()) return false;
    busy_ = true;
  }
  const DispatchQueue* const caller = std::exchange(tCurrentQueue, this);
  task();
  tCurrentQueue = caller;
  if (std::exchange(tSyncQueueDestroyed, false)) return true;
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
    more = !tasks_.empty();
    if (!more) idle_.notify_all();
  }
  if (more) wake_.notify_all();
  return true;
}

void DispatchQueue::drain() {
  if (isMain_ || isCurrent()) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return tasks_.empty() && !busy_; });
}

bool DispatchQueue::isCurrent() const {
  if (isMain_) return RunLoop::main().isLoopThread();
  return tCurrentQueue == this;
}

void DispatchQueue::drainAll() {
  // A task on one queue may feed another, so go round until a full pass finds all idle.
  auto& r = registry();
  for (;;) {
    std::set<DispatchQueue*> queues;
    {
      std::lock_guard lock(r.mutex);
      queues = r.queues;
      for (auto* q : queues) ++r.pins[q];
    }
    bool allIdle = true;
    for (auto* q : queues) {
      std::unique_lock lock(q->mutex_);
      if (!q->tasks_.empty() || q->busy_) {
        allIdle = false;
        lock.unlock();
        q->drain();
      }
    }
    {
      std::lock_guard lock(r.mutex);
      for (auto* q : queues) {
        if (--r.pins[q] == 0) r.pins.erase(q);
      }
    }
    r.unpinned.notify_all();
    if (allIdle) return;
  }
}

void DispatchQueue::work(MadeHere madeHere) {
  tCurrentQueue = this;
  if (madeHere == MadeHere::FreedHere) takeBackWhatThisThreadMakes();
  std::unique_lock lock(mutex_);
  // busy_ here means sync() runs a task of this queue on its caller's thread.
  auto ready = [&] { return !busy_ && (stopping_ || !tasks_.empty()); };
  bool watchNext = false;
  for (;;) {
    if (!ready()) {
      // After a task whose answer was awaited, the next task often follows at once: met awake, it
      // costs no wake of this thread.
      if (std::exchange(watchNext, false)) {
        lock.unlock();
        watch_.watch([&attention = attention_] { return attention.load(std::memory_order_acquire); });
        lock.lock();
      }
      if (!ready()) {
        watch_.countSleep();
        wake_.wait(lock, ready);
      }
      // A watch that missed learns when the next task came (no-op otherwise).
      watch_.settle(!tasks_.empty());
    }
    if (tasks_.empty()) {
      if (stopping_) return;
      continue;
    }
    Queued queued = std::move(tasks_.front());
    tasks_.pop_front();
    attention_.store(stopping_ || !tasks_.empty(), std::memory_order_relaxed);
    watchNext = queued.awaited;
    busy_ = true;
    lock.unlock();
    queued.task();
    queued.task = nullptr;
    if (tQueueDestroyedFromWithin) {
      tQueueDestroyedFromWithin = false;
      tCurrentQueue = nullptr;
      return;
    }
    // What came back to a worker that takes back what it makes is freed here.
    freeHandedBack();
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace platform
