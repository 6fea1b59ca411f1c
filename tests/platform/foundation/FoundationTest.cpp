/*
 * Exercises the basic services the rest of a program stands on: notifications, stored settings,
 * files, results, completions, logging, clock ranges, the instance lock and the application's
 * identity. Several of these keep process-wide state, so the tests imitate a restart by resetting
 * it, or put back what they replaced. Failures are provoked for real where possible, with damaged
 * files, a failing flush and a second process, and the tests then check both the reported error
 * and what was left behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using platform::UserDefaults;

// Two of the three posts are named "A", and one of those comes from `me`, which gives the counts
// 2, 3 and 1. The empty name matches every post. An observer lives as long as its token, so the
// post after the reset leaves `a` at 2.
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

// The first observer drops the second's token while the post is under way. This also relies on
// observers being called in the order they were added: were the second called first, its count
// would be 1.
TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Declared before the first observer, whose callback captures it by reference and is registered
  // while it is still empty.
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
  // Setting null removes the key, so it must be absent after the reload, not present with a null
  // value.
  defaults.set("gone", nullptr);
  // Stands in for the restart: the values read below have to come back from what was stored.
  UserDefaults::resetAll();
  auto& again = UserDefaults::standard();
  EXPECT_EQ(again.string("name"), "小明");
  EXPECT_EQ(again.integer("count"), 42);
  EXPECT_TRUE(again.boolValue("flag"));
  EXPECT_FALSE(again.contains("gone"));
  // Text that is no number reads as 0, while the text "42" above converts to 42.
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
  // Three kinds of damage: JSON cut short, valid JSON whose top is not an object, and bytes that
  // are not UTF-8.
  for (const char* bytes : {"{\"a\": 1", "[1,2,3]", "\xff\xfe garbage"}) {
    SCOPED_TRACE(bytes);
    std::ofstream(file) << bytes;
    UserDefaults::resetAll();
    // The capture has to exist before the suite is asked for, since loading the file is what logs
    // the warning.
    mztest::LogCapture logs;
    auto& suite = UserDefaults::suite("damaged");
    EXPECT_FALSE(suite.contains("a"));
    EXPECT_TRUE(logs.contains("damaged"));
    auto aside = platform::readFile(file.string() + ".damaged");
    ASSERT_TRUE(aside);
    EXPECT_EQ(*aside, bytes);
    // A suite that started empty must still be able to save: the 2 is read back after another
    // reset.
    suite.set("a", 2);
    UserDefaults::resetAll();
    EXPECT_EQ(UserDefaults::suite("damaged").integer("a"), 2);
  }
}

TEST(Files, AtomicWriteReplacesWholeFileAndReportsFailures) {
  const auto file = platform::AppPaths::tmp() / "deep" / "f.txt";
  // Nothing here makes the "deep" folder first; the write has to create it.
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
// The iterator's own descriptor is counted too, but equally in each call, so two counts can still
// be compared.
std::size_t openDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}
// Fails as fsync does, with -1 and errno set; the caller's error is expected to carry that EIO as
// its code.
int failingSync(int) {
  errno = EIO;
  return -1;
}
}  // namespace

TEST(Files, AFailedFlushClosesTheFileAndKeepsTheOldContents) {
  const auto file = platform::AppPaths::tmp() / "flushed.txt";
  ASSERT_TRUE(platform::writeFileAtomically(file, "old"));
  const auto before = openDescriptors();
  const auto previous = platform::setSyncFunction(&failingSync);
  // Repeated so that a leak is plain: one descriptor left open per failure would raise the count
  // by 20.
  for (int i = 0; i < 20; ++i) {
    auto written = platform::writeFileAtomically(file, "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, EIO);
  }
  platform::setSyncFunction(previous);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(*platform::readFile(file), "old");
  // The folder must hold one entry, the old file itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1) << "a temporary file was left";
}

namespace {
platform::Result<int> half(int v) {
  if (v % 2) return platform::Error("test", 1, "odd");
  return v / 2;
}
// For 8 the halves are 4 and 2. For 6 the first gives 3, which is odd, so the second MZ_TRY
// returns the error and the last line is not reached.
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
    // Copies share the single call: the second one is ignored, so the sum is 1 and not 2, and
    // neither copy counts as lost when the block ends.
    auto copy = c;
    c(1);
    copy(1);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(platform::lostCompletionCount(), 0u);
  { platform::Completion<int> lost([](int) {}, "dropped on purpose"); }
  EXPECT_EQ(platform::lostCompletionCount(), 1u);
  // The count is shared by the whole process; left at 1 it would upset tests that expect 0.
  platform::resetLostCompletionCount();
}

TEST(Log, CredentialsNeverReachTheSink) {
  mztest::LogCapture log;
  platform::logWarning("task dropped: GET http://h/a?access_token=secret-token&x=1");
  ASSERT_EQ(log.lines().size(), 1u);
  // Only the token's value is removed; the harmless parameter after it must stay readable.
  EXPECT_EQ(log.lines()[0].find("secret-token"), std::string::npos);
  EXPECT_NE(log.lines()[0].find("x=1"), std::string::npos);
}

TEST(Log, RepeatedWarningsAreRateLimitedByTheClock) {
  mztest::LogCapture log;
  platform::RateLimitedLog limited(3, std::chrono::seconds(60));
  for (int i = 0; i < 1000; ++i) limited.warning("skipped a line");
  EXPECT_EQ(log.lines().size(), 3u);
  // Of 1000 warnings 3 pass and 997 are held back. Once the test clock has moved 60 seconds, the
  // next warning reports that number and the count starts again at 0.
  EXPECT_EQ(limited.suppressed(), 997u);
  mztest::TestEnvironment::advance(std::chrono::seconds(60));
  limited.warning("skipped a line");
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_NE(log.lines()[3].find("997 more like it not logged"), std::string::npos);
  EXPECT_EQ(limited.suppressed(), 0u);
}

TEST(Clock, DatesFromOutsideAreRangeChecked) {
  for (double bad : {-9.2e9, 1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan(""), 9.3e9}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(platform::checkedFromUnixSeconds(bad));
  }
  // The half second is exact in a double, so the round trip can be compared for equality.
  EXPECT_EQ(platform::toUnixSeconds(*platform::checkedFromUnixSeconds(1767225600.5)), 1767225600.5);
  EXPECT_TRUE(platform::checkedFromUnixSeconds(-1e9));
}

TEST(InstanceLock, ASecondInstanceOnTheSameHomeIsRefused) {
  auto first = platform::InstanceLock::acquire();
  ASSERT_TRUE(first) << first.error();
  auto second = platform::InstanceLock::acquire();
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().message.find("another instance of the program is running"), std::string::npos);
  // Another process sees the lock too.
  const auto lockPath = platform::AppPaths::home() / ".lock";
  // The child opens the file itself because flock belongs to the open file description: a
  // descriptor inherited over fork would share the parent's lock and not be refused. It exits with
  // 0 when refused, and through _exit, so that no test cleanup of the parent runs twice.
  const pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open(lockPath.c_str(), O_RDWR);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  { auto released = std::move(first).value(); }
  // Moving the lock into the block above destroyed it there, so the home can be taken again.
  EXPECT_TRUE(platform::InstanceLock::acquire());
}

// The platform names no application: its home folder and its words come from the bundle the
// application sets.
TEST(Bundle, TheApplicationsIdentityNamesTheHomeFolderAndThePlatformsTexts) {
  const platform::BundleInfo previous = platform::Bundle::main();
  const auto previousHome = platform::AppPaths::home();
  const char* mzHome = std::getenv("MZ_HOME");
  // Copied because a later setenv or unsetenv may invalidate the pointer getenv gave; afterwards
  // the pointer only tells whether the variable was set.
  const std::string keptMzHome = mzHome ? mzHome : "";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string keptXdg = xdg ? xdg : "";

  platform::BundleInfo info;
  info.homeFolderName = "some-shop";
  info.texts = {{"Cancel", "取消"}};
  platform::Bundle::setMain(info);
  ::unsetenv("MZ_HOME");
  ::setenv("XDG_DATA_HOME", "/data", 1);
  // An empty path drops the fixed home, so it is worked out again from the environment and the
  // bundle: "/data" plus "some-shop".
  platform::AppPaths::setHome({});
  EXPECT_EQ(platform::AppPaths::home(), std::filesystem::path("/data/some-shop"));
  EXPECT_EQ(platform::Bundle::localizedString("Cancel"), "取消");
  // A text without a translation comes back as its own key.
  EXPECT_EQ(platform::Bundle::localizedString("Back"), "Back");

  if (mzHome) ::setenv("MZ_HOME", keptMzHome.c_str(), 1);
  if (xdg) ::setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  platform::AppPaths::setHome(previousHome);
  platform::Bundle::setMain(previous);
}
