#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// Large pixel buffers kept for the next picture of about the same size. The allocator hands a
// freed buffer of this size back to the system, and the next picture faults every page of it in
// again, which costs more than drawing it on a busy machine. Buffers under kMinBytes are left to
// the allocator, which keeps those itself. Thread-safe: pictures are decoded and let go on other
// threads as well as drawn on the main loop.
class PixelPool {
 public:
  static constexpr std::size_t kMinBytes = 32 * 1024;
  // Enough for a few screen pictures at scale 3 or a printable sheet at scale 2.
  static constexpr std::size_t kDefaultLimitBytes = 48 * 1024 * 1024;
  static constexpr std::size_t kDefaultLimitCount = 32;

  explicit PixelPool(std::size_t limitBytes = kDefaultLimitBytes, std::size_t limitCount = kDefaultLimitCount);
  PixelPool(const PixelPool&) = delete;
  PixelPool& operator=(const PixelPool&) = delete;

  // The pool every image and canvas uses.
  static PixelPool& shared();

  // An empty buffer with room for `bytes`: the smallest kept one that is not much larger, or a new one.
  std::vector<std::uint8_t> take(std::size_t bytes);
  // Keeps the buffer's memory for a later take; past the bounds the longest-kept buffers go.
  void give(std::vector<std::uint8_t>&& buffer);

  std::size_t keptBytes() const;
  std::size_t keptCount() const;

 private:
  const std::size_t limitBytes_;
  const std::size_t limitCount_;
  mutable std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> kept_;  // longest kept first
  std::size_t bytes_ = 0;
};

}  // namespace platform
