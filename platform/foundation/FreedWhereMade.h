#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

// Plain data a worker thread makes and another thread lets go of, destroyed on the worker.
//
// glibc frees a block into the arena it came from and takes that arena's lock to do so: a thread
// that frees many blocks a worker made (a store batch's rows, a save's copies for the main
// context's merge) contends for the worker's lock while the worker allocates, and each contended
// free puts the freeing thread to sleep. An object made with `makeFreedWhereMade` on a thread that
// takes back what it makes (`takeBackWhatThisThreadMakes`: the dispatch queues' workers), when its
// last owner is on another thread, is handed back to the maker's list instead (one short lock,
// never the allocator's), and the maker destroys what came back between its tasks
// (`freeHandedBack`). Made on any other thread, it is a plain shared_ptr's object. What comes back
// to a thread that ends is destroyed as it ends. Only for plain data: the object is destroyed later
// than its last owner let go of it, and on another thread.
namespace freed_where_made {
struct Bin;
// The calling thread's list of what comes back to it; null when it takes nothing back.
std::shared_ptr<Bin> binOfThisThread();
// Destroys `object` with `destroy` here when `bin` is this thread's or takes nothing back, or
// hands it to `bin` otherwise.
void release(const std::shared_ptr<Bin>& bin, void* object, void (*destroy)(void*));
}  // namespace freed_where_made

// Marks the calling thread as one that frees what is handed back to it, between its tasks (it
// calls `freeHandedBack`).
void takeBackWhatThisThreadMakes();
// Destroys what other threads handed back to this one (cheap when nothing came).
void freeHandedBack();

template <class T, class... Args>
std::shared_ptr<T> makeFreedWhereMade(Args&&... args) {
  auto bin = freed_where_made::binOfThisThread();
  if (!bin) return std::make_shared<T>(std::forward<Args>(args)...);
  using Plain = std::remove_const_t<T>;
  return std::shared_ptr<T>(new T(std::forward<Args>(args)...), [bin = std::move(bin)](T* object) {
    freed_where_made::release(bin, const_cast<Plain*>(object), [](void* p) { delete static_cast<Plain*>(p); });
  });
}

}  // namespace platform
