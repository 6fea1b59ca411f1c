#include "platform/foundation/ProcessHeap.h"

#include <malloc.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/foundation/HeapReturn.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

constexpr int kMB = 1024 * 1024;
constexpr int kTrimThreshold = 256 * kMB;
constexpr int kTopPad = 64 * kMB;

// A mark: a block of its thread's heap, which a free in that heap can be made through from any
// thread (glibc grows and shrinks a block within the heap it came from).
constexpr std::size_t kMark = 16;
// Grown to this and shrunk back, a mark frees more than the 64 KB past which glibc trims the heap.
constexpr std::size_t kReach = 256 * 1024;
constexpr std::size_t kMarksKept = 64;

struct Marks {
  std::mutex mutex;
  std::deque<void*> blocks;
};

// Never destroyed: a thread may mark its heap while the process ends.
Marks& marks() {
  static auto* kept = new Marks;
  return *kept;
}

}  // namespace

void keepHeapForLargeLists() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_TOP_PAD, kTopPad);
  mallopt(M_MMAP_THRESHOLD, 32 * kMB);
#endif
  RunLoop::main().returnFreeHeapWhenIdle(std::make_unique<HeapReturn>(HeapReturn::processHeap()));
}

void reachThisThreadsHeap() {
  thread_local bool marked = false;
  if (marked) return;
  marked = true;
  void* block = std::malloc(kMark);
  if (!block) return;
  void* dropped = nullptr;
  {
    auto& all = marks();
    std::lock_guard lock(all.mutex);
    all.blocks.push_back(block);
    // Threads that read one list each come and go; their heaps are used again by the next ones.
    if (all.blocks.size() > kMarksKept) {
      dropped = all.blocks.front();
      all.blocks.pop_front();
    }
  }
  std::free(dropped);
}

void trimProcessHeap() {
#if defined(__GLIBC__)
  auto& all = marks();
  std::lock_guard lock(all.mutex);
  mallopt(M_TRIM_THRESHOLD, 0);
  mallopt(M_TOP_PAD, 0);
  for (auto& block : all.blocks) {
    if (void* grown = std::realloc(block, kReach)) block = grown;
    if (void* shrunk = std::realloc(block, kMark)) block = shrunk;
  }
  malloc_trim(0);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_TOP_PAD, kTopPad);
#endif
}

}  // namespace platform
