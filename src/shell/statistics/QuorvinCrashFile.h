#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"

// The minimal report a crash leaves for the next launch. A fatal signal's handler may only make
// async-signal-safe calls, so it writes these lines with write() into a file opened beforehand,
// then lets the signal end the process; the next launch builds the full report from them.
//
//   QuorvinCrash 1
//   time <milliseconds since 1970>
//   run <seconds since the recorder started>
//   background <0|1>
//   signal <number>            or   name <exception name> / reason <text>
//   frames
//   <one line per stack frame>
//   end
class QuorvinCrashFile {
 public:
  static constexpr const char* kHeader = "QuorvinCrash 1";
  static constexpr const char* kFileName = "Quorvin.crash";

  struct Report {
    std::int64_t timeMs = 0;
    std::int64_t runSeconds = 0;
    bool background = false;
    std::optional<int> signal;
    std::string name;
    std::string reason;
    std::vector<std::string> frames;
  };

  // Refuses text without the header or with neither a signal nor an exception name; a report cut
  // short (no "end") keeps the frames written before the cut.
  static platform::Result<Report> parse(std::string_view text);

  // Opens `file` for the handlers and installs them for SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS,
  // SIGPIPE and for an uncaught exception (the terminate handler).
  static platform::Result<void> install(const std::filesystem::path& file, std::int64_t startSeconds);
  // Puts the six signals back to their default action and closes the file; an empty file goes.
  static void uninstall();
  static bool isInstalled();
  // Kept for the report's `background` line.
  static void setBackground(bool background);
};
