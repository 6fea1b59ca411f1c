/*
 * Makes the request id of a chat line from a formatter kept between calls, with a mutex guarding
 * the shared formatter and its zone.
 */
#include <memory>
#include <mutex>

#include "chat/MZChatLine.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Log.h"

// Apart from the line code, which the fuzzer builds without ICU.
namespace MZChatLine {

std::string reqIdAt(platform::TimePoint now) {
  static std::mutex mutex;
  static std::shared_ptr<platform::DateFormatter> formatter;
  static std::string zone;
  std::lock_guard lock(mutex);
  const auto current = platform::TimeZones::current();
  if (!formatter || zone != current) {
    auto made = platform::DateFormatter::make("YYYYMMDDhhmmss", current, "en_US_POSIX");
    if (!made) {
      // The kept zone is not updated here, so the next call tries again; this caller gets an empty
      // id.
      platform::logError("chat line: no request-id formatter: " + made.error().describe());
      return std::string();
    }
    formatter = *made;
    zone = current;
  }
  return formatter->format(now);
}

}  // namespace MZChatLine
