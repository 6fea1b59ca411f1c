#include "platform/foundation/HeapReturn.h"

#include "platform/foundation/ProcessHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

HeapReturn::Heap HeapReturn::processHeap() {
#if defined(__GLIBC__)
  // mallinfo2 walks the arenas' free lists: cheap for a heap at rest, and asked at most once an interval.
  return {[] { return static_cast<std::size_t>(mallinfo2().fordblks); }, trimProcessHeap};
#else
  return {[] { return std::size_t{0}; }, [] {}};
#endif
}

std::optional<HeapReturn::Time> HeapReturn::idle(Time now, bool ranSince) {
  // Only work can have freed memory: a loop woken by nothing owes no look.
  owed_ = owed_ || ranSince || !lastLook_;
  if (!owed_) return std::nullopt;
  if (lastLook_ && now - *lastLook_ < interval_) return *lastLook_ + interval_;
  lastLook_ = now;
  owed_ = false;
  ++looks_;
  if (heap_.heldFree() >= enough_) {
    heap_.trim();
    ++trims_;
  }
  return std::nullopt;
}

}  // namespace platform
