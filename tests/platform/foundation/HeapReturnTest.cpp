#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/HeapReturn.h"
#include "platform/foundation/ProcessHeap.h"
#include "platform/foundation/RunLoop.h"

using namespace std::chrono_literals;
using platform::HeapReturn;

namespace {

// A heap whose free bytes the test sets, counting the trims asked of it.
struct FakeHeap {
  std::size_t held = 0;
  int trims = 0;
  HeapReturn::Heap heap() {
    return {[this] { return held; }, [this] {
              ++trims;
              held = 0;
            }};
  }
};

constexpr std::size_t kEnough = 100;

// A loop that hands its free heap back as it rests (a look at most every 50 ms), past its first look.
struct LoopAfterAFirstLook {
  platform::RunLoop loop;
  FakeHeap fake;
  const HeapReturn* heapReturn = nullptr;
  LoopAfterAFirstLook() {
    auto owned = std::make_unique<HeapReturn>(fake.heap(), kEnough, 50ms);
    heapReturn = owned.get();
    loop.returnFreeHeapWhenIdle(std::move(owned));
    loop.post([] {});
    EXPECT_TRUE(loop.runUntil([&] { return heapReturn->looks() == 1; }, 5s));
  }
};

}  // namespace

// Each step: the loop about to sleep `at` ms, having run something or not, with `held` bytes free.
TEST(HeapReturn, LooksAtMostOnceAnIntervalOwesALookAfterWorkAndTrimsWhenMuchIsHeld) {
  struct Step {
    int at;
    bool ranSince;
    std::size_t held;
    int trims;                  // trims made so far
    std::optional<int> wakeAt;  // when the loop is to wake for an owed look
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"the first rest looks at once; little held is kept", {{0, false, 99, 0, {}}, {2000, true, 99, 0, {}}}},
      {"much held is handed back", {{0, true, 100, 1, {}}}},
      {"a release within the interval is owed a look at its end",
       {{0, true, 0, 0, {}}, {300, true, 500, 0, 1000}, {1000, false, 500, 1, {}}}},
      {"a wake before the owed look owes it still", {{0, true, 0, 0, {}}, {300, true, 500, 0, 1000}, {600, false, 500, 0, 1000}}},
      {"a rest after no work owes nothing", {{0, true, 0, 0, {}}, {300, false, 500, 0, {}}, {5000, false, 500, 0, {}}}},
      {"work long after the last look is looked at at once", {{0, true, 0, 0, {}}, {5000, true, 500, 1, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHeap fake;
    HeapReturn heapReturn(fake.heap(), kEnough, 1000ms);
    const HeapReturn::Time start{};
    for (const auto& step : c.steps) {
      SCOPED_TRACE("at " + std::to_string(step.at));
      fake.held = step.held;
      const auto wakeAt = heapReturn.idle(start + std::chrono::milliseconds(step.at), step.ranSince);
      EXPECT_EQ(fake.trims, step.trims);
      ASSERT_EQ(wakeAt.has_value(), step.wakeAt.has_value());
      if (wakeAt) EXPECT_EQ(*wakeAt, start + std::chrono::milliseconds(*step.wakeAt));
    }
  }
}

// The loop hands the memory back as it rests: a large release just after a look is trimmed once the
// interval is over, with nothing posted to wake the loop for it.
TEST(HeapReturn, TheLoopWakesForTheLookItOwesAndSleepsAfterIt) {
  LoopAfterAFirstLook rest;
  auto& [loop, fake, heapReturn] = rest;
  EXPECT_EQ(fake.trims, 0);

  loop.post([&] { fake.held = 1000; });  // a large list let go
  EXPECT_TRUE(loop.runUntil([&] { return fake.trims == 1; }, 5s));
  EXPECT_EQ(heapReturn->looks(), 2u);

  // At rest with nothing run, no further look.
  loop.runUntil([] { return false; }, 200ms);
  EXPECT_EQ(heapReturn->looks(), 2u);
}

// A look owed after a short turn does not wake the loop when a timer falls due within a few seconds
// of it (a program at rest wakes every 5 s): the look is made as the loop rests after that timer. A
// timer due long after it leaves the loop to wake for the look.
TEST(HeapReturn, AnOwedLookWaitsForATimerDueSoonAfterItInsteadOfWakingTheLoop) {
  struct Case {
    const char* name;
    std::chrono::milliseconds timerIn;
    std::size_t looksAt150ms;
  };
  for (const Case c : {Case{"a timer due soon after", 300ms, 1}, Case{"a timer due long after", 60s, 2}}) {
    SCOPED_TRACE(c.name);
    LoopAfterAFirstLook rest;
    auto& [loop, fake, heapReturn] = rest;

    // Just after that look, a turn lets memory go and sets a timer.
    auto timer = std::make_shared<platform::Timer>();
    loop.post([&] {
      fake.held = 1000;
      *timer = loop.schedule(c.timerIn, [] {});
    });
    loop.runUntil([] { return false; }, 150ms);
    EXPECT_EQ(heapReturn->looks(), c.looksAt150ms);
    // Whichever wake brings it, the look is made and the memory handed back.
    EXPECT_TRUE(loop.runUntil([&] { return fake.trims == 1; }, 5s));
    timer->invalidate();
  }
}

// glibc's heaps are what the process's trim works on; a sanitizer brings an allocator of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZED_HEAP 1
#endif
#endif

namespace {

// The process's resident size in MB (Linux).
double residentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return -1;
}

}  // namespace

// A reading thread's heap: what a thread made and handed over is freed after the thread is gone,
// with the allocator set as the program sets it. `malloc_trim` leaves that heap's free top resident;
// the process's trim hands it back.
TEST(ProcessHeap, TheTrimHandsBackTheFreeTopOfAGoneThreadsHeap) {
#if defined(SANITIZED_HEAP)
  GTEST_SKIP() << "a sanitizer's allocator stands in for glibc's heaps";
#endif
  platform::trimProcessHeap();  // the program's setting, and nothing held free to begin with
  const double start = residentMB();
  std::vector<char*> made;
  std::thread([&made] {
    platform::reachThisThreadsHeap();
    for (int i = 0; i < 24 * 1024; ++i) {
      made.push_back(new char[1000]);
      std::fill_n(made.back(), 1000, 'x');
    }
  }).join();
  EXPECT_GT(residentMB() - start, 20);
  for (char* block : made) delete[] block;
  made = {};
  malloc_trim(0);
  ASSERT_GT(residentMB() - start, 4) << "the thread's heap gave its top back by itself: nothing left to show";
  platform::trimProcessHeap();
  EXPECT_LT(residentMB() - start, 2);
}
