#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

// Work the application asks to finish after it leaves the front. The headless program is never
// suspended, so a task only expires when expireAll() is called (tests do, to act the system's
// time limit).
class BackgroundTasks {
 public:
  static constexpr std::uint64_t kInvalid = 0;

  static BackgroundTasks& shared();

  std::uint64_t begin(std::function<void()> expiry);
  // Ending an unknown or invalid identifier does nothing.
  void end(std::uint64_t identifier);
  std::size_t count() const;
  // Runs every open task's expiry handler; a handler is expected to end its task.
  void expireAll();

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, std::function<void()>> tasks_;
};

}  // namespace platform
