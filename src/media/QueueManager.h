#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/ImageLoadOperation.h"

// The shared queue of picture loads: as many run at once as the machine has processors.
class QueueManager {
 public:
  static QueueManager& sharedManager();
  ~QueueManager();

  void addOperation(std::shared_ptr<ImageLoadOperation> operation);
  std::size_t maxConcurrentOperationCount() const { return width_; }
  // Waits until nothing is queued or running.
  void waitUntilAllOperationsAreFinished();

 private:
  QueueManager();
  void work();

  std::size_t width_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<ImageLoadOperation>> queued_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
