/*
 * Holds the running test's home folder and manual clock, and gives tests the means to drive the
 * main run loop: settle() for work already queued, runUntil() for work that other threads bring in
 * real time. setEnvironment() has to run before clock(), which dereferences the stored pointer.
 * LogCapture stands in as the log sink for as long as it lives.
 */
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace mztest {
namespace {
std::filesystem::path gHome;
std::shared_ptr<platform::ManualClock> gClock;
}  // namespace

namespace detail {
void setEnvironment(std::filesystem::path home, std::shared_ptr<platform::ManualClock> clock) {
  gHome = std::move(home);
  gClock = std::move(clock);
}
}  // namespace detail

std::filesystem::path TestEnvironment::home() { return gHome; }
platform::ManualClock& TestEnvironment::clock() { return *gClock; }
void TestEnvironment::advance(platform::Duration by) { platform::RunLoop::main().advance(by); }

void settle() {
  // Returns only once a drain of the queues leaves the loop idle twice in a row, since background
  // work can post to the loop. The cap stops work that keeps reposting itself from hanging the
  // test.
  for (int round = 0; round < 10000; ++round) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) {
      platform::DispatchQueue::drainAll();
      if (platform::RunLoop::main().runPending() == 0) return;
    }
  }
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // The loop sleeps until it has work, and many tests wait on what a server's thread records
  // without posting to it: look again every few milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With 10 s left this waits 5 ms at most; a negative remainder becomes 0.
    if (platform::RunLoop::main().runUntil(done, std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(5)))) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

LogCapture::LogCapture() {
  // The sink points at this object, so nested captures must end in reverse order.
  previous_ = platform::setLogSink([this](platform::LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { platform::setLogSink(std::move(previous_)); }

bool LogCapture::contains(const std::string& needle) const {
  for (const auto& l : lines_) {
    if (l.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace mztest
