#include "tests/support/TestEnvironment.h"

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
  for (int round = 0; round < 10000; ++round) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) {
      platform::DispatchQueue::drainAll();
      if (platform::RunLoop::main().runPending() == 0) return;
    }
  }
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return platform::RunLoop::main().runUntil(done, timeout);
}

LogCapture::LogCapture() {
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
