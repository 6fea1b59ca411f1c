/*
 * Keeps two counts under a mutex and tells an observer about changes through the main run loop.
 * While one notice is pending, further updates only overwrite the counts, so the observer reads
 * the latest pair.
 */
#include "platform/net/Progress.h"

#include "platform/foundation/RunLoop.h"

namespace platform {

std::int64_t Progress::totalUnitCount() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::int64_t Progress::completedUnitCount() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

double Progress::fractionCompleted() const {
  std::lock_guard lock(mutex_);
  // Covers the initial -1 and also 0, which would otherwise be a divisor.
  if (total_ <= 0) return 0.0;
  return static_cast<double>(completed_) / static_cast<double>(total_);
}

void Progress::setObserver(std::function<void(const Progress&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void Progress::update(std::int64_t completed, std::int64_t total) {
  {
    std::lock_guard lock(mutex_);
    if (completed == completed_ && total == total_) return;
    completed_ = completed;
    total_ = total;
    if (!observer_ || notifyPending_) return;
    notifyPending_ = true;
  }
  std::weak_ptr<Progress> weak = weak_from_this();
  RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    std::function<void(const Progress&)> observer;
    {
      std::lock_guard lock(self->mutex_);
      // Cleared before the observer runs, so an update made meanwhile posts a new notice. The call
      // happens unlocked because the getters take this same non-recursive mutex.
      self->notifyPending_ = false;
      observer = self->observer_;
    }
    if (observer) observer(*self);
  });
}

}  // namespace platform
