/*
 * Keeps expiry handlers under identifiers counted up from 1, so begin does not hand out kInvalid;
 * one mutex guards the table.
 */
#include "platform/ui/BackgroundTasks.h"

#include <vector>

#include "platform/foundation/Singletons.h"

namespace platform {

BackgroundTasks& BackgroundTasks::shared() { return resettableSingleton<BackgroundTasks>(); }

std::uint64_t BackgroundTasks::begin(std::function<void()> expiry) {
  std::lock_guard lock(mutex_);
  const auto id = next_++;
  tasks_[id] = std::move(expiry);
  return id;
}

void BackgroundTasks::end(std::uint64_t identifier) {
  std::lock_guard lock(mutex_);
  tasks_.erase(identifier);
}

std::size_t BackgroundTasks::count() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

void BackgroundTasks::expireAll() {
  // Handlers are copied out and run unlocked, because one that calls end() would otherwise lock
  // the same mutex twice.
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, handler] : tasks_) handlers.push_back(handler);
  }
  for (auto& handler : handlers) {
    if (handler) handler();
  }
}

}  // namespace platform
