#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

// One line of diagnostic output. The sink is replaceable so tests can read what was logged.
void log(LogLevel level, std::string_view message);
inline void logError(std::string_view m) { log(LogLevel::Error, m); }
inline void logWarning(std::string_view m) { log(LogLevel::Warning, m); }
inline void logInfo(std::string_view m) { log(LogLevel::Info, m); }

// One kind of warning that outside input can repeat at will (a flood of broken lines): at most
// `burst` lines per `window` of the main loop's clock get through; the rest are counted, and the
// count goes out with the next line let through.
class RateLimitedLog {
 public:
  explicit RateLimitedLog(std::size_t burst = 5, std::chrono::seconds window = std::chrono::seconds(60))
      : burst_(burst), window_(window) {}
  void warning(std::string_view message);
  std::size_t suppressed() const { return suppressed_; }

 private:
  std::size_t burst_;
  std::chrono::seconds window_;
  std::optional<std::chrono::system_clock::time_point> windowStart_;
  std::size_t inWindow_ = 0;
  std::size_t suppressed_ = 0;
};

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Installs a sink; an empty one restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);

}  // namespace platform
