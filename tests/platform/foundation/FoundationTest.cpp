#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using platform::UserDefaults;

TEST(NotificationCenter, DeliversByNameAndSenderAndStopsWhenTokenDies) {
  auto& center = platform::NotificationCenter::defaultCenter();
  int a = 0, any = 0, fromMe = 0;
  int me = 0, other = 0;
  auto t1 = center.addObserver("A", [&](const platform::Notification&) { ++a; });
  auto t2 = center.addObserver("", [&](const platform::Notification&) { ++any; });
  auto t3 = center.addObserver("A", [&](const platform::Notification&) { ++fromMe; }, &me);
  center.post("A", &me);
  center.post("A", &other);
  center.post("B");
  EXPECT_EQ(a, 2);
  EXPECT_EQ(any, 3);
  EXPECT_EQ(fromMe, 1);
  t1.reset();
  center.post("A");
  EXPECT_EQ(a, 2);
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
  auto& center = platform::NotificationCenter::defaultCenter();
  platform::ObserverToken second;
  int secondCalls = 0;
  auto first = center.addObserver("X", [&](const platform::Notification&) { second.reset(); });
  second = center.addObserver("X", [&](const platform::Notification&) { ++secondCalls; });
  center.post("X");
  EXPECT_EQ(secondCalls, 0);
}

TEST(UserDefaults, ValuesSurviveARestartAndTypesConvertLeniently) {
  auto& defaults = UserDefaults::standard();
  defaults.set("name", "小明");
  defaults.set("count", "42");
  defaults.set("flag", true);
  defaults.set("gone", 1);
  defaults.set("gone", nullptr);
  UserDefaults::resetAll();
  auto& again = UserDefaults::standard();
  EXPECT_EQ(again.string("name"), "小明");
  EXPECT_EQ(again.integer("count"), 42);
  EXPECT_TRUE(again.boolValue("flag"));
  EXPECT_FALSE(again.contains("gone"));
  EXPECT_EQ(again.integer("name"), 0);
  EXPECT_TRUE(again.object("missing").is_null());
}

TEST(UserDefaults, SuitesAreSeparateFiles) {
  UserDefaults::standard().set("k", 1);
  UserDefaults::suite(UserDefaults::appGroupName()).set("k", 2);
  EXPECT_EQ(UserDefaults::appGroupName(), "group.novra.mzv");
  EXPECT_EQ(UserDefaults::standard().integer("k"), 1);
  EXPECT_EQ(UserDefaults::suite("group.novra.mzv").integer("k"), 2);
}

TEST(UserDefaults, DamagedFileIsSetAsideAndTheSuiteStartsEmpty) {
  const auto file = platform::AppPaths::preferences() / "damaged.json";
  ASSERT_TRUE(platform::createDirectories(file.parent_path()));
  for (const char* bytes : {"{\"a\": 1", "[1,2,3]", "\xff\xfe garbage"}) {
    SCOPED_TRACE(bytes);
    std::ofstream(file) << bytes;
    UserDefaults::resetAll();
    mztest::LogCapture logs;
    auto& suite = UserDefaults::suite("damaged");
    EXPECT_FALSE(suite.contains("a"));
    EXPECT_TRUE(logs.contains("damaged"));
    auto aside = platform::readFile(file.string() + ".damaged");
    ASSERT_TRUE(aside);
    EXPECT_EQ(*aside, bytes);
    suite.set("a", 2);
    UserDefaults::resetAll();
    EXPECT_EQ(UserDefaults::suite("damaged").integer("a"), 2);
  }
}

TEST(Files, AtomicWriteReplacesWholeFileAndReportsFailures) {
  const auto file = platform::AppPaths::tmp() / "deep" / "f.txt";
  ASSERT_TRUE(platform::writeFileAtomically(file, "one"));
  ASSERT_TRUE(platform::writeFileAtomically(file, "two"));
  EXPECT_EQ(*platform::readFile(file), "two");
  auto missing = platform::readFile(platform::AppPaths::tmp() / "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().domain, platform::kFileErrorDomain);
  // A file where a folder should be.
  auto blocked = platform::writeFileAtomically(file / "child", "x");
  EXPECT_FALSE(blocked);
}

namespace {
platform::Result<int> half(int v) {
  if (v % 2) return platform::Error("test", 1, "odd");
  return v / 2;
}
platform::Result<int> quarter(int v) {
  MZ_TRY(int h, half(v));
  MZ_TRY(int q, half(h));
  return q;
}
}  // namespace

TEST(Result, TryPropagatesTheFirstError) {
  EXPECT_EQ(*quarter(8), 2);
  auto r = quarter(6);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "odd");
}

TEST(Completion, RunsOnceAndReportsWhenLost) {
  int calls = 0;
  {
    platform::Completion<int> c([&](int v) { calls += v; }, "test");
    auto copy = c;
    c(1);
    copy(1);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(platform::lostCompletionCount(), 0u);
  { platform::Completion<int> lost([](int) {}, "dropped on purpose"); }
  EXPECT_EQ(platform::lostCompletionCount(), 1u);
  platform::resetLostCompletionCount();
}
