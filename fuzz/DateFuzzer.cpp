// Dates read from outside: server date texts through the formatter, stored second counts through
// the range check. Nothing may overflow the clock (UndefinedBehaviorSanitizer watches).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto formatter = *platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto t = formatter->parse(text)) {
    // A parsed date is within the clock's safe range, so its age can be taken.
    (void)(std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)) - *t);
    (void)formatter->format(*t);
  }
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (auto t = platform::checkedFromUnixSeconds(seconds)) {
    (void)(std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)) - *t);
  }
  (void)formatter->formatUnixSeconds(seconds);
  return 0;
}
