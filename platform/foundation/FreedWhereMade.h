#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

// Plain data a worker thread makes and another thread lets go of, destroyed on the worker.
//
// glibc frees a block into the arena it came from and takes that arena's lock to do so: a thread
// that frees many blocks a worker made (a store batch's rows, a save's copies for the main
// context's merge) contends for the worker's lock while the worker allocates, and each contended
// free puts the freeing thread to sleep. An object made with `makeFreedWhereMade` on a worker that
// takes back what it makes (`takeBackWhatThisThreadMakes`: a dispatch queue made with
// `MadeHere::FreedHere`, the chat store's), when its last owner is on another thread, is handed back to the worker's list
// instead (one short lock, never the allocator's), and the worker destroys what came back between
// its tasks (`freeHandedBack`; a dispatch queue's worker calls it after each task). So what comes
// back after the worker's last task waits for its next one: only a worker that runs often, and
// whose objects are small, takes back. Made on any other thread, it is a plain shared object. What
// comes back to a thread that ends is destroyed as it ends. Only for plain data: the object is
// destroyed later than its last owner let go of it, and on another thread.
namespace freed_where_made {
struct Bin;
// The calling thread's list of what comes back to it; null when it takes nothing back.
std::shared_ptr<Bin> binOfThisThread();
// Runs `step` on `object` here when `bin` takes nothing back, or is this thread's and holds
// nothing, or hands both to `bin` otherwise (run in order, between the maker's tasks).
void release(const std::shared_ptr<Bin>& bin, void* object, void (*step)(void*));

// The shared object's block comes from here: its destruction and then its memory (the object and
// its count together) go back to `bin` when let go of elsewhere.
template <class T>
struct Allocator {
  using value_type = T;
  std::shared_ptr<Bin> bin;
  explicit Allocator(std::shared_ptr<Bin> bin) : bin(std::move(bin)) {}
  template <class U>
  Allocator(const Allocator<U>& other) : bin(other.bin) {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "freed with the plain operator delete");
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* block, std::size_t) {
    release(bin, block, [](void* p) { ::operator delete(p); });
  }
  template <class U>
  void destroy(U* object) {
    release(bin, const_cast<std::remove_const_t<U>*>(object), [](void* p) { static_cast<U*>(p)->~U(); });
  }
  template <class U>
  bool operator==(const Allocator<U>& other) const {
    return bin == other.bin;
  }
};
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
  return std::allocate_shared<T>(freed_where_made::Allocator<std::remove_const_t<T>>(std::move(bin)),
                                 std::forward<Args>(args)...);
}

}  // namespace platform
