#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "service/MZServerConfig.h"

// The program a person runs: the application delegate on the main run loop, its screens shown as
// text, commands read from a terminal, a pipe or a script file (docs/program.md).
class MZProgram {
 public:
  struct Options {
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> pngFolder;
    // Where the log goes (kLogFileName in the home folder when not given), and whether its every
    // line also goes to the terminal.
    std::optional<std::filesystem::path> logFile;
    bool verbose = false;
    bool help = false;
  };
  static constexpr const char* kLogFileName = "merchant-client.log";
  // A log that has grown past this at start is moved aside (".1", replacing the one before).
  static constexpr std::uintmax_t kLogRotateBytes = 4 * 1024 * 1024;
  // Exit codes: a script's command that failed, and a program that could not start.
  static constexpr int kCommandFailed = 1;
  static constexpr int kStartFailed = 2;

  static platform::Result<Options> parseArguments(const std::vector<std::string>& arguments);
  // Opens the script for --script; a folder, or a file that cannot be read, is refused with a
  // message naming it (the program then exits with kStartFailed).
  static platform::Result<void> openScript(const std::filesystem::path& path, std::ifstream& script);
  static std::string usage();

  // Sends every log line to `file` (appended; a file past kLogRotateBytes is moved aside first)
  // and, on `terminal`, only warnings and errors, or every line when `verbose`: the terminal keeps
  // to the screens. A file that cannot be opened leaves the log on the terminal alone, and says so.
  static void startLog(const std::filesystem::path& file, bool verbose, std::ostream& terminal);
  // The file the log goes to without --log: kLogFileName in the home folder.
  static std::filesystem::path defaultLogFile();

  // Launches the application: the delegate, then the storyboard's first screen in the main window
  // when the delegate showed none, as the system does.
  static platform::Result<void> launch(const MZServerConfig& config);
  // What a run does before its first command: the application's identity, the log (startLog), the
  // main loop on the system clock, the servers the environment names, then the launch.
  static platform::Result<void> start(const std::filesystem::path& logFile, bool verbose, std::ostream& terminal);

  // Runs the script's lines in order; the first failure stops it, is written to `err` with the
  // screen it happened on, and answers kCommandFailed. Blank lines and lines starting with # are skipped.
  static int runScript(std::istream& script, const std::optional<std::filesystem::path>& pngFolder, std::ostream& out,
                       std::ostream& err);
  // Reads commands from `in` (a terminal or a pipe) while the run loop keeps working, so screens
  // that change by themselves are shown too; a failed command is reported and the session goes on.
  // Ends the run: the shared objects go now, in the reverse order they were made, while everything
  // they stand on is still there, rather than in static destruction whose order no one chose.
  static void shutDown();
  // The most turns of background queues and main loop the end waits for the work under way.
  static constexpr int kShutDownRounds = 100;

  // Lines read from a terminal or a pipe on their way to the interpreter. At most kLimit wait: the
  // reader then waits for the interpreter, so a fast pipe cannot fill the memory.
  class InputLines {
   public:
    static constexpr std::size_t kLimit = 256;
    // Waits while kLimit lines wait.
    void push(std::string line);
    // No more lines will come.
    void end();
    // The next line, "quit" once the input ended and every line was taken, nothing while none waits.
    std::optional<std::string> next();
    bool ready();
    std::size_t waiting();

   private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> lines_;
    bool ended_ = false;
  };
  // Reads every line of `in` into `lines`, then ends them.
  static void readLines(std::istream& in, InputLines& lines);

  // Between commands: the main loop sleeps until it has work (a line, a post, a timer) and runs it;
  // answers true as soon as what it ran changed the screen (to be settled and shown again), false
  // once a line waits. Work that leaves every view as it was (a heartbeat) costs a walk of the
  // views (`screenDigest`), and the screen is read again only when they reached a state not seen
  // since the screen was shown: a banner turning through its pictures reads each place once.
  static bool awaitLineOrChange(InputLines& input);
  static constexpr std::chrono::milliseconds kLongestSleep{std::chrono::hours(1)};
  // States of the views remembered while waiting, each read to the words shown.
  static constexpr std::size_t kRememberedStates = 32;
  // How many times the waits have read the screen, for the tests of the idle loop.
  static std::size_t screenReadings();

  static int runInteractive(std::istream& in, const std::optional<std::filesystem::path>& pngFolder, std::ostream& out,
                            std::ostream& err);
};
