/*
 * Redacts each message and hands it to the installed sink, or to stderr when there is none. One
 * mutex guards the sink; the rate limiter counts warnings before they take the same path.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlEncoding.h"

namespace platform {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}
const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void log(LogLevel level, std::string_view raw) {
  // Credentials never reach a log, whoever forgot to strip them from a URL or parameter list.
  const std::string redacted = redactSecrets(raw);
  const std::string_view message = redacted;
  std::lock_guard lock(sinkMutex());
  if (auto& sink = currentSink()) {
    // The sink runs with the mutex held, so it must not log or call setLogSink itself.
    sink(level, message);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
}

void RateLimitedLog::warning(std::string_view message) {
  const auto now = RunLoop::main().now();
  if (!windowStart_ || now - *windowStart_ >= window_ || now < *windowStart_) {
    windowStart_ = now;
    inWindow_ = 0;
  }
  if (inWindow_ >= burst_) {
    ++suppressed_;
    return;
  }
  ++inWindow_;
  // With a burst of 5, 8 warnings in one window log 5 and count 3; the next window's first line
  // reports the 3.
  if (suppressed_ == 0) {
    logWarning(message);
    return;
  }
  logWarning(std::string(message) + " (" + std::to_string(suppressed_) + " more like it not logged)");
  suppressed_ = 0;
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  // log() calls the sink under this lock, so the old sink is no longer running once this returns.
  return std::exchange(currentSink(), std::move(sink));
}

}  // namespace platform
