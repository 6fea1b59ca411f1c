/*
 * Follows a crash from a dying process to the statistics server. A child program crashes inside
 * the test's home and leaves a report file; after the singletons are reset, the library turns that
 * file into a stored request and sends it as a "crash" event. The home folder is what links the
 * two processes, so the order is crash, reset, set the host, flush. The plain tests skip all this
 * and hand text or fixed device readings straight to the parser and the report builder.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Singletons.h"
#include "shell/statistics/QuorvinCrashFile.h"
#include "tests/shell/statistics/StatisticsTestSupport.h"

namespace {

using nlohmann::json;
using statstest::StatisticsTest;

std::filesystem::path crashFile() {
  return platform::AppPaths::library() / "Application Support" / QuorvinCrashFile::kFileName;
}

// Runs the crashing program in this test's home; answers how it ended.
int runCrashingChild(const std::string& how) {
  // Built before the fork, so that the child calls nothing but execl and _exit. After a fork in a
  // process with several threads, an allocation in the child could wait for ever on a lock held by
  // a thread that no longer exists there.
  const std::string home = platform::AppPaths::home().string();
  const pid_t child = fork();
  if (child == 0) {
    execl(QUORVIN_CRASH_CHILD, QUORVIN_CRASH_CHILD, home.c_str(), how.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, and the normal exit with 127 makes the callers' WIFSIGNALED checks fail.
    _exit(127);
  }
  // Returned as the raw wait status: callers must ask WIFSIGNALED before WTERMSIG means anything.
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// A new run of the program in the same home: the recorder is made afresh and takes the report.
void nextLaunch(const std::string& url) {
  platform::resetAllSingletons();
  // First use of the library after the reset; the tests expect the report file to be gone as soon
  // as this returns.
  PLHarrowenStatistics::setHostUrl(url);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    // Without a further newline, end is npos and npos - at still covers the rest, so substr takes
    // the tail. A closing newline adds no empty entry: "a\nb\n" gives "a" and "b".
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

TEST_F(StatisticsTest, AFatalSignalLeavesAReportTheNextLaunchSends) {
  const int status = runCrashingChild("segv");
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV) << "the handler gives the signal back to the default action";
  ASSERT_TRUE(std::filesystem::exists(crashFile()));

  // The next launch: the report is stored at once and leaves with the first tick.
  nextLaunch(server->url());
  EXPECT_FALSE(std::filesystem::exists(crashFile()));
  EXPECT_EQ(stored(), 1u);
  PLHarrowenStatistics::sendAllEvents();
  ASSERT_TRUE(deliveredCount(1));
  const auto sent = requests()[0];
  ASSERT_EQ(sent.eventNames(), std::vector<std::string>{"crash"});
  const auto crash = sent.data["events"][0];
  // In milliseconds: the bound lies in November 2023, and a time given in seconds would fall far
  // below it. The child reads its own clock, so no exact value can be expected.
  EXPECT_GT(crash["event_time"].get<std::int64_t>(), 1700000000000);  // the child's own time of the crash
  const auto details = crash["details"];
  EXPECT_EQ(details["_nonfatal"], false);
  EXPECT_EQ(details["_name"], "Fatal Signal: App terminated by SIGSEGV");
  EXPECT_EQ(details["_os"], "iOS");
  EXPECT_EQ(details["_background"], false);
  const auto frames = lines(details["_error"]);
  // Must stop the test when it fails, because frames[0] is read next.
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].find("onSignal"), std::string::npos) << "the handler's own frame is left out";
  for (const char* key : {"_os_version", "_device", "_resolution", "_app_version", "_ram_current", "_ram_total",
                          "_disk_current", "_disk_total", "_bat", "_orientation", "_online", "_opengl", "_run"}) {
    EXPECT_TRUE(details.contains(key)) << key;
  }
}

TEST_F(StatisticsTest, AnUncaughtExceptionAndAnAbortAreReportedToo) {
  struct Case {
    const char* how;
    int signal;
    const char* name;
  };
  // An uncaught exception ends in std::terminate and so in SIGABRT too; only the reported name
  // tells the two cases apart. Each turn must leave the request queue empty, or the count of 1 in
  // the next turn would be wrong.
  for (const auto& c : std::vector<Case>{{"throw", SIGABRT, "std::runtime_error: stock level went negative"},
                                         {"abort", SIGABRT, "Fatal Signal: App terminated by SIGABRT"}}) {
    SCOPED_TRACE(c.how);
    const int status = runCrashingChild(c.how);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal);
    // Read before nextLaunch, which takes the file away.
    auto text = platform::readFile(crashFile());
    ASSERT_TRUE(text);
    auto report = QuorvinCrashFile::parse(*text);
    ASSERT_TRUE(report) << report.error().message;
    nextLaunch(server->url());
    ASSERT_EQ(stored(), 1u);
    PLHarrowenStatistics::sendAllEvents();
    ASSERT_TRUE(mztest::runUntil([&] { return stored() == 0; }));
    // The server keeps the requests of both turns, so the newest one is at the back.
    EXPECT_EQ(requests().back().data["events"][0]["details"]["_name"], c.name);
  }
}

TEST_F(StatisticsTest, ADamagedReportIsSetAsideAndNothingIsSent) {
  // No child has run in this test, so the folder may not exist yet.
  std::filesystem::create_directories(crashFile().parent_path());
  ASSERT_TRUE(platform::writeFileAtomically(crashFile(), "QuorvinCrash 1\ntime soon\n"));
  // Has to be listening before nextLaunch, since the refusal is logged while the report is taken.
  mztest::LogCapture log;
  nextLaunch(server->url());
  EXPECT_EQ(stored(), 0u);
  EXPECT_FALSE(std::filesystem::exists(crashFile()));
  EXPECT_TRUE(std::filesystem::exists(crashFile().string() + ".damaged"));
  EXPECT_TRUE(log.contains("crash report refused: bad time"));
}

TEST(CrashReportFile, TheReaderTakesWhatAHandlerWritesAndRefusesTheRest) {
  // Frames run from the "frames" line to "end", and blanks inside a frame are kept as written.
  auto full = QuorvinCrashFile::parse(
      "QuorvinCrash 1\ntime 1700000000123\nrun 42\nbackground 1\nsignal 11\nframes\n0 a  b   c\n1 main\nend\n");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->timeMs, 1700000000123);
  EXPECT_EQ(full->runSeconds, 42);
  EXPECT_TRUE(full->background);
  EXPECT_EQ(full->signal, 11);
  EXPECT_EQ(full->frames, (std::vector<std::string>{"0 a  b   c", "1 main"}));
  // A report cut off in the middle of its frames, without "end" or a last newline, is still
  // accepted with the frames it has. It also shows the other form, with name and reason in place
  // of a signal.
  auto cut = QuorvinCrashFile::parse("QuorvinCrash 1\ntime 5\nname E\nreason R\nframes\n0 f");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->frames.size(), 1u);
  // Refused in turn: no text, another format version, neither signal nor name, a negative signal,
  // and a number with something after it.
  for (const char* bad : {"", "QuorvinCrash 2\nsignal 11\n", "QuorvinCrash 1\ntime 5\n", "QuorvinCrash 1\nsignal -3\n",
                          "QuorvinCrash 1\nsignal 11x\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(QuorvinCrashFile::parse(bad));
  }
}

TEST(CrashReportFile, TheReportDictionaryFollowsTheDeviceReadings) {
  QuorvinDeviceInfo::Metrics m;
  m.totalRAM = 4ull << 30;
  m.freeRAM = 1ull << 30;
  m.totalDisk = 64ull << 30;
  m.freeDisk = 16ull << 30;
  m.batteryLevel = -1;
  m.orientation = 4;
  m.connectionType = 2;
  auto exception = QuorvinException::fatalSignal(SIGSEGV, {"0  app   0x1  f", "1 main"});
  // The report gives used amounts in MiB, total minus free: 4 GiB - 1 GiB = 3072 and 64 GiB - 16
  // GiB = 49152. A battery level of -1 is reported as 100.
  const auto report = Quorvin::crashReport(exception, {false, true, 9, json({{"shop", 1}})}, m);
  EXPECT_EQ(report["_ram_current"], 3072);
  EXPECT_EQ(report["_ram_total"], 4096);
  EXPECT_EQ(report["_disk_current"], 49152);
  EXPECT_EQ(report["_bat"], 100);
  EXPECT_EQ(report["_orientation"], "LandscapeRight");
  EXPECT_EQ(report["_online"], 1);
  EXPECT_EQ(report["_background"], true);
  EXPECT_EQ(report["_run"], 9);
  EXPECT_EQ(report["_custom"], json({{"shop", 1}}));
  // Runs of three blanks shrink to two while runs of two stay, and every frame ends with a
  // newline.
  EXPECT_EQ(report["_error"], "0  app  0x1  f\n1 main\n");
  // 42.7 percent becomes 42: the fraction is dropped, not rounded.
  EXPECT_EQ(Quorvin::batteryPercent(0.427), 42);
}

TEST_F(StatisticsTest, AHandledExceptionIsSentAsNonFatalAndStopsReporting) {
  recorder().startCrashReporting();
  EXPECT_TRUE(QuorvinCrashFile::isInstalled());
  QuorvinException handled{"NSRangeException", "index 3 beyond bounds", json::object(), {"0 f", "1 g"}};
  recorder().recordHandledException(handled);
  EXPECT_FALSE(QuorvinCrashFile::isInstalled());
  EXPECT_FALSE(std::filesystem::exists(crashFile())) << "an unused report file is removed";
  // No flush is asked for: a handled exception leaves at once.
  ASSERT_TRUE(deliveredCount(1));
  const auto details = requests()[0].data["events"][0]["details"];
  EXPECT_EQ(details["_nonfatal"], true);
  EXPECT_EQ(details["_name"], "NSRangeException: index 3 beyond bounds");
  EXPECT_EQ(details["_error"], "0 f\n1 g\n");
}

}  // namespace
