#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

namespace mztest {

// Every test starts with a fresh home folder, a manual clock on the main run loop, empty user
// defaults and notification observers, and every registered singleton reset.
struct TestEnvironment {
  static std::filesystem::path home();
  static platform::ManualClock& clock();
  // Moves the manual clock, firing timers and posted tasks on the main loop.
  static void advance(platform::Duration by);
};

// Runs the main loop and every background queue until nothing is left to do.
void settle();
// Waits (real time, bounded) for work posted from I/O threads, running the main loop meanwhile.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Collects log lines while alive, for tests that check what was reported.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  bool contains(const std::string& needle) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  platform::LogSink previous_;
};

}  // namespace mztest
