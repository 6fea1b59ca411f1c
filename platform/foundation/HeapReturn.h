#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace platform {

// When the free memory the allocator holds goes back to the system. A large list let go (a goods
// page of 20,000 items, a burst's store batches) leaves all of it free inside the heap, and glibc
// gives back on its own only a free top above its threshold, which the program sets high
// (`keepHeapForLargeLists`). So the main loop, each time it is about to sleep, asks here: at most
// once every `interval` it looks at how much is held free, and trims the heap when that is at least
// `enough`. A look skipped for the interval is owed: the loop wakes for it once the interval is
// over, unless a timer due within seconds wakes it anyway (RunLoop), so no release stays kept.
class HeapReturn {
 public:
  using Time = std::chrono::steady_clock::time_point;
  struct Heap {
    // Bytes the allocator holds free.
    std::function<std::size_t()> heldFree;
    // Hands back to the system all it can.
    std::function<void()> trim;
  };
  // The process's allocator (glibc's; elsewhere nothing is ever held, nothing trimmed).
  static Heap processHeap();

  explicit HeapReturn(Heap heap, std::size_t enough = kEnough, std::chrono::milliseconds interval = kInterval)
      : heap_(std::move(heap)), enough_(enough), interval_(interval) {}

  static constexpr std::size_t kEnough = std::size_t{32} << 20;
  static constexpr std::chrono::milliseconds kInterval{1000};

  // The loop is about to sleep at `now`, having run something since it last slept (`ranSince`).
  // Looks (and trims) when a look is due; answers when the loop is to wake for a look it owes.
  std::optional<Time> idle(Time now, bool ranSince);
  // Looks and trims made so far.
  std::size_t looks() const { return looks_; }
  std::size_t trims() const { return trims_; }

 private:
  Heap heap_;
  std::size_t enough_;
  std::chrono::milliseconds interval_;
  std::optional<Time> lastLook_;
  bool owed_ = false;
  std::size_t looks_ = 0;
  std::size_t trims_ = 0;
};

}  // namespace platform
