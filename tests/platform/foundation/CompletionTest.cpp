#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Completion.h"
#include "platform/foundation/MainLoopCheck.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct Record {
  int value = 0;
  std::optional<platform::Error> error;
};

TEST(CompletionDelivery, ACallFromAnotherThreadRunsOnTheMainLoop) {
  std::thread::id ranOn;
  int got = 0;
  platform::Completion<int> done(
      [&](int v) {
        ranOn = std::this_thread::get_id();
        got = v;
      },
      "worker answer");
  std::thread worker([done] { done(7); });
  worker.join();
  EXPECT_EQ(got, 0);  // not yet: it waits for the main loop
  mztest::settle();
  EXPECT_EQ(got, 7);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// A completion whose arguments can carry an error is answered with a "lost" error when it is
// dropped uncalled; one that cannot is only reported. Each case is reported as lost.
TEST(CompletionDelivery, ALostCompletionIsAnsweredWithALostError) {
  std::vector<platform::Error> answers;
  auto note = [&](const std::optional<platform::Error>& e) {
    if (e) answers.push_back(*e);
  };
  {
    platform::Completion<platform::Result<int>> c(
        [&](platform::Result<int> r) {
          if (!r) note(r.error());
        },
        "result");
  }
  {
    platform::Completion<int, std::optional<platform::Error>> c([&](int, std::optional<platform::Error> e) { note(e); },
                                                                "pair");
  }
  {
    platform::Completion<const Record&> c([&](const Record& r) { note(r.error); }, "record");
  }
  {
    platform::Completion<bool> c([&](bool) { answers.push_back(platform::Error("unexpected", 0, "")); }, "flag");
  }
  EXPECT_TRUE(answers.empty());  // answered on the main loop, not inside a destructor
  mztest::settle();
  ASSERT_EQ(answers.size(), 3u);
  for (const auto& e : answers) {
    EXPECT_EQ(e.domain, platform::kCompletionErrorDomain);
    EXPECT_EQ(e.code, platform::kCompletionLost);
  }
  EXPECT_EQ(platform::lostCompletionCount(), 4u);
  platform::resetLostCompletionCount();
}

TEST(CompletionDelivery, AnAbandonedCompletionIsNeitherAnsweredNorLost) {
  int calls = 0;
  {
    platform::Completion<platform::Result<int>> c([&](platform::Result<int>) { ++calls; }, "cancelled");
    c.abandon();
  }
  mztest::settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(platform::lostCompletionCount(), 0u);
}

}  // namespace

namespace {

TEST(MainLoopCheckDeathTest, AMainLoopObjectUsedFromAnotherThreadStopsTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds do not check";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::assertMainLoop("a screen");  // the main loop's own thread passes
  EXPECT_DEATH(
      {
        std::thread other([] { platform::assertMainLoop("a screen"); });
        other.join();
      },
      "a screen used off the main loop");
#endif
}

}  // namespace

namespace {

// A task handle left null would be followed by its caller: such a completion is only reported.
TEST(CompletionDelivery, ALostCompletionWithAHandleIsOnlyReported) {
  int calls = 0;
  {
    platform::Completion<const std::shared_ptr<int>&, std::optional<platform::Error>> c(
        [&](const std::shared_ptr<int>&, std::optional<platform::Error>) { ++calls; }, "task");
  }
  mztest::settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(platform::lostCompletionCount(), 1u);
  platform::resetLostCompletionCount();
}

}  // namespace
