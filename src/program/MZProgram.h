#pragma once

#include <filesystem>
#include <istream>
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
    bool help = false;
  };
  // Exit codes: a script's command that failed, and a program that could not start.
  static constexpr int kCommandFailed = 1;
  static constexpr int kStartFailed = 2;

  static platform::Result<Options> parseArguments(const std::vector<std::string>& arguments);
  static std::string usage();

  // Launches the application: the delegate, then the storyboard's first screen in the main window
  // when the delegate showed none, as the system does.
  static platform::Result<void> launch(const MZServerConfig& config);

  // Runs the script's lines in order; the first failure stops it, is written to `err` with the
  // screen it happened on, and answers kCommandFailed. Blank lines and lines starting with # are skipped.
  static int runScript(std::istream& script, const std::optional<std::filesystem::path>& pngFolder, std::ostream& out,
                       std::ostream& err);
  // Reads commands from `in` (a terminal or a pipe) while the run loop keeps working, so screens
  // that change by themselves are shown too; a failed command is reported and the session goes on.
  // Ends the run: the shared objects go now, in the reverse order they were made, while everything
  // they stand on is still there, rather than in static destruction whose order no one chose.
  static void shutDown();

  static int runInteractive(std::istream& in, const std::optional<std::filesystem::path>& pngFolder, std::ostream& out,
                            std::ostream& err);
};
