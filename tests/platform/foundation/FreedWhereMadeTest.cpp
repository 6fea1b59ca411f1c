#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FreedWhereMade.h"

namespace {

// Notes the thread it is destroyed on.
struct Noted {
  explicit Noted(std::optional<std::thread::id>* destroyedOn) : destroyedOn(destroyedOn) {}
  ~Noted() { *destroyedOn = std::this_thread::get_id(); }
  std::optional<std::thread::id>* destroyedOn;
};

std::thread::id workerOf(platform::DispatchQueue& queue) {
  std::thread::id id;
  queue.async([&] { id = std::this_thread::get_id(); });
  queue.drain();
  return id;
}

constexpr auto kFreedHere = platform::DispatchQueue::MadeHere::FreedHere;

// Where an object is made and let go of, and where it is destroyed: on the worker that made it
// between its tasks when another thread let it go, else where it was let go, at once.
TEST(FreedWhereMade, AnObjectIsDestroyedOnTheWorkerThatMadeIt) {
  enum Thread { kWorker, kCaller };
  struct Case {
    const char* what;
    Thread madeOn;
    Thread releasedOn;
    Thread destroyedOn;
    bool untilTheWorkersNextTask;
  };
  const Case cases[] = {
      {"made on the worker, let go here: handed back", kWorker, kCaller, kWorker, true},
      {"made and let go on the worker", kWorker, kWorker, kWorker, false},
      {"made on a thread that takes nothing back", kCaller, kWorker, kWorker, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::DispatchQueue queue("freed-where-made", kFreedHere);
    const auto worker = workerOf(queue);
    std::optional<std::thread::id> destroyedOn;
    std::shared_ptr<Noted> held;
    const auto make = [&] { held = platform::makeFreedWhereMade<Noted>(&destroyedOn); };
    const auto release = [&] { held.reset(); };
    const auto onWorker = [&](const auto& step) {
      queue.async(step);
      queue.drain();
    };
    if (c.madeOn == kWorker) onWorker(make);
    else make();
    if (c.releasedOn == kWorker) onWorker(release);
    else release();
    EXPECT_EQ(destroyedOn.has_value(), !c.untilTheWorkersNextTask);
    onWorker([] {});
    ASSERT_TRUE(destroyedOn.has_value());
    EXPECT_EQ(*destroyedOn, c.destroyedOn == kWorker ? worker : std::this_thread::get_id());
  }
}

// The worker lets go last of the count (a weak reference) of an object another thread let go of:
// the object is destroyed before its block is freed (the sanitizer sees a use after free otherwise).
TEST(FreedWhereMade, TheMakersLastWeakReferenceWaitsForTheObjectsDestruction) {
  platform::DispatchQueue queue("freed-where-made", kFreedHere);
  const auto worker = workerOf(queue);
  std::optional<std::thread::id> destroyedOn;
  std::shared_ptr<Noted> held;
  std::weak_ptr<Noted> watched;
  queue.async([&] {
    held = platform::makeFreedWhereMade<Noted>(&destroyedOn);
    watched = held;
  });
  queue.drain();
  held.reset();
  queue.async([&] { watched.reset(); });
  queue.drain();
  ASSERT_TRUE(destroyedOn.has_value());
  EXPECT_EQ(*destroyedOn, worker);
}

// What was handed back to a worker that ends is destroyed as it ends; what is let go of after it
// ended is destroyed where it is let go. Nothing is lost either way.
TEST(FreedWhereMade, AWorkerThatEndsLeavesNothingBehind) {
  std::optional<std::thread::id> handedBack, heldLonger;
  std::shared_ptr<Noted> first, second;
  std::thread::id worker;
  {
    platform::DispatchQueue queue("freed-where-made", kFreedHere);
    worker = workerOf(queue);
    queue.async([&] {
      first = platform::makeFreedWhereMade<Noted>(&handedBack);
      second = platform::makeFreedWhereMade<Noted>(&heldLonger);
    });
    queue.drain();
    first.reset();
    EXPECT_FALSE(handedBack.has_value());
  }
  ASSERT_TRUE(handedBack.has_value());
  EXPECT_EQ(*handedBack, worker);
  second.reset();
  ASSERT_TRUE(heldLonger.has_value());
  EXPECT_EQ(*heldLonger, std::this_thread::get_id());
}

}  // namespace
