#include "platform/graphics/PixelPool.h"

#include <utility>

namespace platform {

PixelPool::PixelPool(std::size_t limitBytes, std::size_t limitCount) : limitBytes_(limitBytes), limitCount_(limitCount) {}

PixelPool& PixelPool::shared() {
  // Never destroyed: images held by other statics are let go after this would be.
  static auto* pool = new PixelPool();
  return *pool;
}

std::vector<std::uint8_t> PixelPool::take(std::size_t bytes) {
  std::vector<std::uint8_t> out;
  if (bytes >= kMinBytes) {
    std::lock_guard lock(mutex_);
    // A buffer much larger than asked for would sit in a small picture for as long as it lives.
    const std::size_t most = bytes + bytes / 4;
    std::size_t best = kept_.size();
    for (std::size_t i = kept_.size(); i-- > 0;) {
      const std::size_t c = kept_[i].capacity();
      if (c >= bytes && c <= most && (best == kept_.size() || c < kept_[best].capacity())) best = i;
    }
    if (best != kept_.size()) {
      out = std::move(kept_[best]);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(best));
      bytes_ -= out.capacity();
      out.clear();
      return out;
    }
  }
  out.reserve(bytes);
  return out;
}

void PixelPool::give(std::vector<std::uint8_t>&& buffer) {
  const std::size_t c = buffer.capacity();
  if (c < kMinBytes || c > limitBytes_ || limitCount_ == 0) {
    std::vector<std::uint8_t>().swap(buffer);
    return;
  }
  std::vector<std::vector<std::uint8_t>> dropped;  // freed after the lock is let go
  {
    std::lock_guard lock(mutex_);
    kept_.push_back(std::move(buffer));
    bytes_ += c;
    std::size_t drop = 0;
    std::size_t bytes = bytes_;
    while (bytes > limitBytes_ || kept_.size() - drop > limitCount_) bytes -= kept_[drop++].capacity();
    if (drop > 0) {
      dropped.assign(std::make_move_iterator(kept_.begin()), std::make_move_iterator(kept_.begin() + static_cast<std::ptrdiff_t>(drop)));
      kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(drop));
      bytes_ = bytes;
    }
  }
}

std::size_t PixelPool::keptBytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t PixelPool::keptCount() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

}  // namespace platform
