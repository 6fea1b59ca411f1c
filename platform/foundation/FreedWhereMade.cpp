#include "platform/foundation/FreedWhereMade.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {
namespace freed_where_made {

struct Bin {
  using Returned = std::pair<void*, void (*)(void*)>;
  std::mutex mutex;
  std::vector<Returned> returned;
  // Mirrors !returned.empty() for the maker's look between tasks, which takes no lock.
  std::atomic<bool> any{false};
  bool open = true;

  // Takes what came back; destroyed by the caller, outside the lock.
  std::vector<Returned> take(bool close) {
    std::vector<Returned> taken;
    std::lock_guard lock(mutex);
    taken.swap(returned);
    any.store(false, std::memory_order_relaxed);
    if (close) open = false;
    return taken;
  }
};

namespace {

void destroyAll(const std::vector<Bin::Returned>& taken) {
  for (const auto& [object, step] : taken) step(object);
}

// The thread's bin, closed and emptied as the thread ends. `tOpen` is what is read after that (a
// release during the main thread's static destruction): it outlives the holder, having no
// destructor.
thread_local Bin* tOpen = nullptr;
thread_local bool tEnded = false;
struct ThreadBin {
  std::shared_ptr<Bin> bin;
  ~ThreadBin() {
    tOpen = nullptr;
    tEnded = true;
    if (bin) destroyAll(bin->take(true));
  }
};
thread_local ThreadBin tBin;

}  // namespace

std::shared_ptr<Bin> binOfThisThread() { return tOpen ? tBin.bin : nullptr; }

void release(const std::shared_ptr<Bin>& bin, void* object, void (*step)(void*)) {
  // On the maker's own thread a step waits its turn behind what came back before it: an object
  // another thread let go of and whose count the maker lets go of last (a weak reference it held)
  // is destroyed before its block is freed.
  const bool here = bin && bin.get() == tOpen;
  if (bin && (!here || bin->any.load(std::memory_order_acquire))) {
    std::lock_guard lock(bin->mutex);
    if (bin->open) {
      bin->returned.emplace_back(object, step);
      bin->any.store(true, std::memory_order_release);
      return;
    }
  }
  step(object);
}

}  // namespace freed_where_made

void takeBackWhatThisThreadMakes() {
  if (freed_where_made::tOpen || freed_where_made::tEnded) return;
  auto& mine = freed_where_made::tBin;
  mine.bin = std::make_shared<freed_where_made::Bin>();
  freed_where_made::tOpen = mine.bin.get();
}

void freeHandedBack() {
  auto* bin = freed_where_made::tOpen;
  if (!bin || !bin->any.load(std::memory_order_acquire)) return;
  freed_where_made::destroyAll(bin->take(false));
}

}  // namespace platform
