#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

// One line of diagnostic output. The sink is replaceable so tests can read what was logged.
void log(LogLevel level, std::string_view message);
inline void logError(std::string_view m) { log(LogLevel::Error, m); }
inline void logWarning(std::string_view m) { log(LogLevel::Warning, m); }
inline void logInfo(std::string_view m) { log(LogLevel::Info, m); }

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Installs a sink; an empty one restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);

}  // namespace platform
