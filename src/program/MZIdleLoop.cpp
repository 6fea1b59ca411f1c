#include "program/MZIdleLoop.h"


#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpActivity.h"

namespace MZIdleLoop {
namespace {

platform::RunLoop& loop() { return platform::RunLoop::main(); }
bool manualClock() { return loop().clock().isManual(); }

}  // namespace

bool settle(const std::function<std::string()>& look) {
  if (manualClock()) {
    loop().advance(kQuietTime);
    return true;
  }
  const auto start = std::chrono::steady_clock::now();
  auto stillSince = start;
  std::string seen = look();
  while (std::chrono::steady_clock::now() - start < kSettleLimit) {
    loop().runUntil([] { return false; }, kLookEvery);
    auto now = look();
    // Not at rest yet: a screen that shows nothing at all (the launch picture still covers it), or
    // a request on its way (a screen's first load), which is a change to come, for kRequestWait.
    const bool awaited = std::chrono::steady_clock::now() - start < kRequestWait && platform::unfinishedHttpTasks() > 0;
    if (now != seen || now.empty() || awaited) {
      seen = std::move(now);
      stillSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - stillSince >= kQuietTime) {
      return true;
    }
  }
  return false;
}

bool nothingDue() {
  if (loop().hasPosted() || platform::unfinishedHttpTasks() > 0) return false;
  const auto due = loop().nextDue();
  return !due || *due > loop().now() + kQuietTime;
}

void wait(platform::Duration duration) {
  if (manualClock()) {
    loop().advance(duration);
    return;
  }
  loop().runUntil([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(duration));
}

bool waitUntil(const std::function<bool()>& done, platform::Duration bound) {
  if (!manualClock()) return loop().runUntil(done, std::chrono::duration_cast<std::chrono::milliseconds>(bound));
  // A manual clock moves in small steps so that what is awaited is seen soon after it happens.
  constexpr platform::Duration kStep = std::chrono::milliseconds(100);
  for (platform::Duration waited{0};; waited += kStep) {
    loop().runPending();
    if (done()) return true;
    if (waited >= bound) return false;
    loop().advance(kStep);
  }
}

}  // namespace MZIdleLoop
