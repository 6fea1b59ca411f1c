#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using namespace std::chrono_literals;
using platform::RunLoop;

TEST(RunLoop, TimersFireAtTheirOwnTimeInOrder) {
  auto& loop = RunLoop::main();
  const auto start = loop.now();
  std::vector<std::pair<std::string, std::chrono::milliseconds>> fired;
  auto record = [&](std::string name) {
    return [&, name] { fired.emplace_back(name, std::chrono::duration_cast<std::chrono::milliseconds>(loop.now() - start)); };
  };
  loop.schedule(3s, record("c"));
  loop.schedule(1s, record("a"));
  loop.schedule(2s, record("b"));
  loop.advance(1500ms);
  ASSERT_EQ(fired.size(), 1u);
  loop.advance(10s);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0], std::make_pair(std::string("a"), std::chrono::milliseconds(1000)));
  EXPECT_EQ(fired[1], std::make_pair(std::string("b"), std::chrono::milliseconds(2000)));
  EXPECT_EQ(fired[2], std::make_pair(std::string("c"), std::chrono::milliseconds(3000)));
  EXPECT_EQ(loop.now() - start, 11500ms);
}

TEST(RunLoop, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
  auto& loop = RunLoop::main();
  int beats = 0;
  auto timer = loop.schedule(5s, [&] { ++beats; }, true);
  loop.advance(4999ms);
  EXPECT_EQ(beats, 0);
  loop.advance(1ms);
  EXPECT_EQ(beats, 1);
  loop.advance(20s);
  EXPECT_EQ(beats, 5);
  timer.invalidate();
  loop.advance(60s);
  EXPECT_EQ(beats, 5);
  EXPECT_FALSE(timer.isValid());
}

TEST(RunLoop, InvalidatedTimersDoNotPileUpBeforeTheirTime) {
  // A served read cancels its 10 s time-out at once; a flood of reads must not keep them all.
  auto& loop = RunLoop::main();
  int fired = 0;
  auto kept = loop.schedule(10s, [&] { ++fired; });
  for (int i = 0; i < 100000; ++i) loop.schedule(10s, [&] { ++fired; }).invalidate();
  EXPECT_LT(loop.heldTimerCount(), 200u);
  EXPECT_EQ(loop.pendingTimerCount(), 1u);
  loop.advance(10s);
  EXPECT_EQ(fired, 1);
}

TEST(RunLoop, TheClockIsReadSafelyWhileAResetSwapsIt) {
  RunLoop loop(std::make_shared<platform::ManualClock>());
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) (void)loop.now();
  });
  for (int i = 0; i < 2000; ++i) loop.reset(std::make_shared<platform::ManualClock>());
  done = true;
  reader.join();
}

TEST(RunLoop, TimerScheduledByATimerInsideTheStepStillFires) {
  auto& loop = RunLoop::main();
  int second = 0;
  loop.schedule(1s, [&] { loop.schedule(1s, [&] { ++second; }); });
  loop.advance(2s);
  EXPECT_EQ(second, 1);
}

TEST(RunLoop, PostsFromOtherThreadsRunOnTheLoopInOrder) {
  auto& loop = RunLoop::main();
  std::vector<int> seen;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) loop.post([&seen, i] { seen.push_back(i); });
  });
  worker.join();
  loop.runPending();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(RunLoop, RunUntilWaitsForWorkFromAnotherThread) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(20ms);
    RunLoop::main().post([&] { done = true; });
  });
  EXPECT_TRUE(mztest::runUntil([&] { return done.load(); }, 5s));
  worker.join();
}

// A loop that has handed work to a background queue for an answer watches briefly for it before it
// sleeps. Answers that come within that watch, and ones that come once it sleeps, each run once, in
// order, on the loop; a stop asked for while it watches ends run(), and runUntil returns once done.
TEST(RunLoop, AnswersToHandedOffWorkRunOnceInOrderWhetherTheLoopWatchesOrSleeps) {
  constexpr int kRounds = 40;
  for (const bool untilDone : {false, true}) {
    for (const std::chrono::microseconds answerAfter : {0us, 300us, 3000us}) {
      SCOPED_TRACE(testing::Message() << (untilDone ? "runUntil" : "run") << ", answer after " << answerAfter.count() << " us");
      RunLoop loop(std::make_shared<platform::SystemClock>());
      platform::DispatchQueue queue("hand-off");
      std::vector<int> answered;
      bool onLoopThread = true;
      std::function<void(int)> ask = [&](int round) {
        queue.asyncForAnswer([&, round] {
          std::this_thread::sleep_for(answerAfter);
          loop.post([&, round] {
            onLoopThread = onLoopThread && loop.isLoopThread();
            answered.push_back(round);
            if (round + 1 < kRounds) return ask(round + 1);
            queue.async([&] { loop.stop(); });
          });
        });
      };
      loop.post([&] { ask(0); });
      if (untilDone) {
        EXPECT_TRUE(loop.runUntil([&] { return answered.size() == kRounds; }, 10s));
      } else {
        loop.run();
      }
      queue.drain();
      ASSERT_EQ(answered.size(), static_cast<std::size_t>(kRounds));
      for (int i = 0; i < kRounds; ++i) EXPECT_EQ(answered[i], i);
      EXPECT_TRUE(onLoopThread);
      EXPECT_GT(loop.idleCounts().watches, 0u);
    }
  }
}

// The watch, counted. One round hands work to a queue; its answer is posted once the loop has
// fallen asleep, at once or `late`.
struct WatchRounds {
  RunLoop loop{std::make_shared<platform::SystemClock>()};
  platform::DispatchQueue queue{"answers"};

  enum class Ask { ForAnswer, FireAndForget };
  void round(Ask ask, std::chrono::milliseconds late = 0ms) {
    bool answered = false;
    loop.post([&] {
      const std::size_t sleeps = loop.idleCounts().sleeps;
      auto answer = [&, sleeps, late] {
        // Bounded: a loop that never sleeps fails the round instead of hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (loop.idleCounts().sleeps == sleeps && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        std::this_thread::sleep_for(late);
        loop.post([&] { answered = true; });
      };
      if (ask == Ask::ForAnswer) {
        queue.asyncForAnswer(answer);
      } else {
        queue.async(answer);
      }
    });
    EXPECT_TRUE(loop.runUntil([&] { return answered; }, 20s));
    queue.drain();
  }
};

// Work queued without waiting for an answer (a cache's write) never makes the loop watch, nor does
// an awaited one with the watch turned off: the loop sleeps at once.
TEST(RunLoop, ALoopThatAwaitsNoAnswerNeverWatches) {
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "the watch turned off" : "work queued fire-and-forget");
    WatchRounds rounds;
    if (off) rounds.loop.setAnswerWatchLimit(0us);
    for (int i = 0; i < 5; ++i) rounds.round(off ? WatchRounds::Ask::ForAnswer : WatchRounds::Ask::FireAndForget);
    EXPECT_EQ(rounds.loop.idleCounts().watches, 0u);
    EXPECT_GE(rounds.loop.idleCounts().sleeps, 5u);
  }
}

// An awaited answer that does not come within the watch: the loop stops watching and sleeps until
// it comes. Answers that come late close the window, so a loop stops spinning for them; answers
// that come soon after the loop fell asleep open it again.
TEST(RunLoop, AnUnansweredWatchEndsInSleepAndTheWindowFollowsTheAnswers) {
  WatchRounds rounds;
  rounds.loop.setAnswerWatchLimit(5ms);
  constexpr int kLateRounds = 14;
  std::vector<std::size_t> watches;
  for (int i = 0; i < kLateRounds; ++i) {
    rounds.round(WatchRounds::Ask::ForAnswer, 50ms);
    watches.push_back(rounds.loop.idleCounts().watches);
  }
  const auto counts = rounds.loop.idleCounts();
  EXPECT_EQ(counts.caught, 0u);
  EXPECT_GE(counts.sleeps, static_cast<std::size_t>(kLateRounds));
  EXPECT_GT(watches.front(), 0u) << "the first awaited answer was not watched for";
  EXPECT_EQ(watches.back(), watches[kLateRounds - 4]) << "the loop kept watching for answers that came late";

  for (int i = 0; i < 4; ++i) rounds.round(WatchRounds::Ask::ForAnswer);
  EXPECT_GT(rounds.loop.idleCounts().watches, watches.back()) << "answers that came soon did not open the window again";
}

// Answers that come only once the loop has stopped watching (its spin held the CPU the answering
// thread waited for, on a busy machine) are soon enough to grow the window each time, but no watch
// catches one: after a run of such watches the loop rests from watching. The window starts at the
// loop's default (100 µs) and grows to the limit first; the run counts from there. How many rounds
// that takes depends on how soon the answering thread gets a CPU (a late answer shrinks the window,
// and a growing window's misses are not counted), so the rounds go on until a dozen in a row watch
// no more: a loop that never rests watches in every round and never gets there.
TEST(RunLoop, WatchesThatNeverCatchTheAnswerStopForAWhile) {
  WatchRounds rounds;
  rounds.loop.setAnswerWatchLimit(5ms);
  constexpr int kMostRounds = 120, kQuietRounds = 12;
  int quiet = 0, round = 0;
  std::size_t watched = 0;
  for (; round < kMostRounds && quiet < kQuietRounds; ++round) {
    rounds.round(WatchRounds::Ask::ForAnswer);
    const auto now = rounds.loop.idleCounts().watches;
    quiet = now == watched ? quiet + 1 : 0;
    watched = now;
  }
  EXPECT_GT(watched, 0u);
  EXPECT_EQ(quiet, kQuietRounds) << "still watching after " << round << " rounds";
  EXPECT_EQ(rounds.loop.idleCounts().caught, 0u);
}

// A window that has closed grows back, from 10 µs, towards answers that come within the limit: its
// misses while it grows are no sign that watching does not pay, so the loop goes on watching each
// time (a loop that counted them rested after eight and slept before every answer for the next 256).
TEST(RunLoop, AWindowGrowingBackTowardsTheAnswersDoesNotRest) {
  WatchRounds rounds;
  rounds.loop.setAnswerWatchLimit(10us);
  rounds.round(WatchRounds::Ask::ForAnswer);  // the window is now 10 µs or closed
  // Answers about 1 ms after the loop fell asleep: within the limit, beyond every window below it.
  rounds.loop.setAnswerWatchLimit(200ms);
  const auto before = rounds.loop.idleCounts().watches;
  constexpr int kGrowingRounds = 12;  // 10 µs doubled eleven times is 20 ms: below the limit throughout
  for (int i = 0; i < kGrowingRounds; ++i) rounds.round(WatchRounds::Ask::ForAnswer, 1ms);
  // Every round watched but a first one that found the window closed (it opens it).
  EXPECT_GE(rounds.loop.idleCounts().watches - before, static_cast<std::size_t>(kGrowingRounds - 1));
  EXPECT_EQ(rounds.loop.idleCounts().caught, 0u);
}

// runUntil sleeps until it has work; a thread that changes what `done` reads wakes it once.
TEST(RunLoop, RunUntilSleepsUntilTheThreadItWaitsOnWakesIt) {
  RunLoop loop(std::make_shared<platform::SystemClock>());
  std::atomic<bool> done{false};
  std::thread other([&] {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (loop.idleCounts().sleeps == 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    // Time enough for a loop that looked again on its own to do so many times.
    std::this_thread::sleep_for(50ms);
    done = true;
    loop.wake();
  });
  EXPECT_TRUE(loop.runUntil([&] { return done.load(); }, 20s));
  other.join();
  EXPECT_EQ(loop.idleCounts().sleeps, 1u);
}

TEST(RunLoop, RealClockRunStopsOnRequest) {
  RunLoop loop(std::make_shared<platform::SystemClock>());
  int ticks = 0;
  loop.schedule(1ms, [&] {
    if (++ticks == 3) loop.stop();
  }, true);
  loop.run();
  EXPECT_EQ(ticks, 3);
}

TEST(DispatchQueue, SerialOrderAndSyncAndDrain) {
  platform::DispatchQueue queue("test.serial");
  std::vector<int> order;
  for (int i = 0; i < 50; ++i) queue.async([&order, i] { order.push_back(i); });
  int fromSync = -1;
  queue.sync([&] { fromSync = static_cast<int>(order.size()); });
  EXPECT_EQ(fromSync, 50);
  EXPECT_FALSE(queue.isCurrent());
  bool inside = false;
  queue.sync([&] { queue.sync([&] { inside = queue.isCurrent(); }); });
  EXPECT_TRUE(inside);
  queue.async([&] { order.push_back(99); });
  queue.drain();
  EXPECT_EQ(order.back(), 99);
}

// sync() on an idle queue runs the task on the calling thread; the queue stays serial meanwhile:
// a task queued during it, from any thread, waits until it has returned.
TEST(DispatchQueue, SyncHoldsTheQueueWhileItRunsOnTheCaller) {
  platform::DispatchQueue queue("test.held");
  std::atomic<bool> syncRunning{false};
  std::atomic<bool> overlapped{false};
  std::atomic<int> after{0};
  queue.sync([&] {
    syncRunning = true;
    std::thread other([&] {
      queue.async([&] {
        if (syncRunning) overlapped = true;
        ++after;
      });
    });
    other.join();
    // Time for the worker to take the task, were it free to.
    std::this_thread::sleep_for(20ms);
    syncRunning = false;
  });
  queue.drain();
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ(after.load(), 1);
}

// A task that sync() runs may let the queue's last owner go: what was queued still runs, and
// nothing touches the queue afterwards (the sanitizers watch).
TEST(DispatchQueue, TheLastOwnerMayLetGoInsideATaskRunBySync) {
  auto queue = std::make_shared<platform::DispatchQueue>("test.sync-self");
  auto* const raw = queue.get();
  std::atomic<int> ran{0};
  raw->sync([&] {
    raw->async([&ran] { ++ran; });
    queue.reset();
  });
  EXPECT_EQ(ran.load(), 1);
}

TEST(DispatchQueue, MainQueueRunsOnTheMainLoop) {
  platform::DispatchQueue background("test.hop");
  bool ranOnMain = false;
  background.async([&] {
    platform::DispatchQueue::main().async([&] { ranOnMain = platform::DispatchQueue::main().isCurrent(); });
  });
  mztest::settle();
  EXPECT_TRUE(ranOnMain);
}

TEST(DispatchQueue, DrainAllWhileQueuesComeAndGo) {
  // Queues made and destroyed on other threads while the test settles: nothing may touch a queue
  // after its destruction.
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      platform::DispatchQueue q("test.churn");
      q.async([] {});
    }
  });
  for (int i = 0; i < 200; ++i) platform::DispatchQueue::drainAll();
  stop = true;
  churn.join();
}

// A private-queue store context may be kept alive only by its own queued task; when that task ends
// the queue is destroyed on its own worker, which must neither join itself nor drop later tasks.
TEST(DispatchQueue, TheLastOwnerMayLetGoInsideOneOfItsTasks) {
  auto queue = std::make_shared<platform::DispatchQueue>("test.self");
  std::atomic<int> ran{0};
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  queue->async([opened] { opened.wait(); });
  queue->async([queue, &ran] { ++ran; });
  queue->async([&ran] { ++ran; });
  std::weak_ptr<platform::DispatchQueue> weak = queue;
  queue.reset();
  gate.set_value();
  // The owner count drops before the destructor runs what is left, so wait for both.
  for (int i = 0; i < 5000 && (!weak.expired() || ran.load() < 2); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(ran.load(), 2);
}

// A queue's worker, counted. A round queues one task for an answer and, once it has run, queues
// the next task, fire-and-forget, `gap` later (none: nothing more comes).
struct QueueRounds {
  explicit QueueRounds(std::chrono::microseconds limit) : queue("test.next-work", limit) {}
  platform::DispatchQueue queue;
  std::vector<int> ran;

  // Waits (bounded) until the worker has slept `count` times in all.
  bool sleptTimes(std::size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (queue.idleCounts().sleeps < count && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    return queue.idleCounts().sleeps >= count;
  }
  // Rounds whose next task the worker met without sleeping after the awaited one.
  int metAwake = 0;
  void round(int id, std::optional<std::chrono::microseconds> gap) {
    std::atomic<bool> done{false};
    std::size_t sleepsAtAnswer = 0;
    queue.asyncForAnswer([&, id] {
      ran.push_back(id);
      sleepsAtAnswer = queue.idleCounts().sleeps;
      done = true;
    });
    // Spun, not yielded: a yield on a busy machine may hand the CPU away for milliseconds.
    while (!done.load()) {
    }
    if (!gap) return;
    // A short gap is spun, not slept: a sleep's own wake would be longer than the gap.
    if (*gap < 1ms) {
      const auto until = std::chrono::steady_clock::now() + *gap;
      while (std::chrono::steady_clock::now() < until) {
      }
    } else {
      std::this_thread::sleep_for(*gap);
    }
    queue.async([&, id] {
      ran.push_back(-id);
      if (queue.idleCounts().sleeps == sleepsAtAnswer) ++metAwake;
    });
    queue.drain();
  }
};

// After a task queued for an answer the worker watches for its next task before it sleeps: one that
// follows soon is met awake; when none comes the worker sleeps once the window has passed, and
// stays asleep; work that keeps coming late stops the watching. Every task runs once, in order,
// whether the worker watched or slept.
TEST(DispatchQueue, AfterAnAwaitedTaskTheWorkerWatchesBrieflyForTheNextThenSleeps) {
  {
    SCOPED_TRACE("nothing follows");
    QueueRounds rounds(10ms);
    ASSERT_TRUE(rounds.sleptTimes(1));  // given nothing yet, the worker sleeps
    rounds.round(1, std::nullopt);
    ASSERT_TRUE(rounds.sleptTimes(2)) << "the worker did not sleep after its watch";
    EXPECT_EQ(rounds.queue.idleCounts().watches, 1u);
    EXPECT_EQ(rounds.queue.idleCounts().caught, 0u);
    // Asleep, not spinning: nothing more is counted while nothing comes.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(rounds.queue.idleCounts().sleeps, 2u);
    EXPECT_EQ(rounds.queue.idleCounts().watches, 1u);
    EXPECT_EQ(rounds.ran, std::vector<int>{1});
  }
  {
    SCOPED_TRACE("the next task follows soon");
    QueueRounds rounds(10ms);
    constexpr int kSoonRounds = 12;
    std::vector<int> expected;
    for (int i = 1; i <= kSoonRounds; ++i) {
      rounds.round(i, 100us);
      expected.insert(expected.end(), {i, -i});
    }
    // A worker that slept at once would meet none of them awake.
    EXPECT_GE(rounds.metAwake, kSoonRounds - 4) << "the worker slept before the work that followed soon";
    EXPECT_EQ(rounds.ran, expected);
  }
  {
    SCOPED_TRACE("the next task comes late");
    QueueRounds rounds(10ms);
    constexpr int kLateRounds = 12;
    std::vector<std::size_t> watches;
    std::vector<int> expected;
    for (int i = 1; i <= kLateRounds; ++i) {
      rounds.round(i, 40ms);
      watches.push_back(rounds.queue.idleCounts().watches);
      expected.insert(expected.end(), {i, -i});
    }
    EXPECT_EQ(rounds.queue.idleCounts().caught, 0u);
    EXPECT_GT(watches.front(), 0u);
    EXPECT_EQ(watches.back(), watches[kLateRounds - 4]) << "the worker kept watching for work that came late";
    EXPECT_EQ(rounds.ran, expected);
  }
}

// Only a task queued for an answer makes the worker watch: a queue given nothing, only
// fire-and-forget work, or awaited work with its watch turned off sleeps at once when idle.
TEST(DispatchQueue, AQueueGivenNoAwaitedWorkNeverWatches) {
  enum class Given { Nothing, FireAndForget, AwaitedWithTheWatchOff };
  for (const auto given : {Given::Nothing, Given::FireAndForget, Given::AwaitedWithTheWatchOff}) {
    SCOPED_TRACE(static_cast<int>(given));
    QueueRounds rounds(given == Given::AwaitedWithTheWatchOff ? 0us : 10'000us);
    for (int i = 1; given != Given::Nothing && i <= 5; ++i) {
      if (given == Given::FireAndForget) {
        rounds.queue.async([] {});
        rounds.queue.drain();
      } else {
        rounds.round(i, 100us);
      }
    }
    EXPECT_TRUE(rounds.sleptTimes(1));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rounds.queue.idleCounts().watches, 0u);
  }
}
