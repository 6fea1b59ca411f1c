/*
 * Runs picture loads on worker threads that are started on demand and then reused. addOperation
 * queues a load, and a worker in work() takes the oldest one. The queue, the running count and the
 * stop flag are all guarded by mutex_, and changed_ signals their changes.
 */
#include "media/QueueManager.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"

QueueManager& QueueManager::sharedManager() {
  static QueueManager* manager = [] {
    auto* created = new QueueManager();
    // No load of one test may run into the next one's home folder.
    platform::registerResetHook([created] {
      // Waiting loads are aborted first, so the wait below does not have to sit them out.
      ImageLoadOperation::abortWaits();
      created->waitUntilAllOperationsAreFinished();
    });
    return created;
  }();
  return *manager;
}

QueueManager::QueueManager() : width_(std::max(1u, std::thread::hardware_concurrency())) {}

QueueManager::~QueueManager() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& t : workers_) t.join();
}

void QueueManager::addOperation(std::shared_ptr<ImageLoadOperation> operation) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(operation));
  // Workers start as they are needed, up to the width.
  if (workers_.size() < width_ && workers_.size() < queued_.size() + running_) {
    workers_.emplace_back([this] { work(); });
  }
  changed_.notify_one();
}

void QueueManager::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queued_.empty() && running_ == 0; });
}

void QueueManager::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    auto operation = std::move(queued_.front());
    queued_.pop_front();
    ++running_;
    // Loads run unlocked, so others can queue or run meanwhile. A cancelled one skips main() but
    // still gets its completion block.
    lock.unlock();
    if (!operation->isCancelled()) operation->main();
    if (operation->completionBlock) operation->completionBlock();
    // Dropped before running_ falls, so this worker holds no reference to the load once the queue
    // counts as finished.
    operation.reset();
    lock.lock();
    --running_;
    changed_.notify_all();
  }
}
