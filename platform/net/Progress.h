#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// The observable progress of one transfer. The transport updates it from its own thread; the
// observer hears about changes on the main run loop, coalesced.
class Progress : public std::enable_shared_from_this<Progress> {
 public:
  std::int64_t totalUnitCount() const;
  std::int64_t completedUnitCount() const;
  // 0 while the total is unknown.
  double fractionCompleted() const;

  void setObserver(std::function<void(const Progress&)> observer);
  void update(std::int64_t completed, std::int64_t total);

 private:
  mutable std::mutex mutex_;
  std::int64_t completed_ = 0;
  std::int64_t total_ = -1;
  bool notifyPending_ = false;
  std::function<void(const Progress&)> observer_;
};

}  // namespace platform
