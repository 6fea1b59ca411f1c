/*
 * Tests and strips blanks by decoding UTF-8 to UTF-16 units and checking them against one fixed
 * set in isBlank.
 */
#include "goods/MZGoodsBlanks.h"

#include "platform/foundation/Utf16.h"

namespace MZGoodsBlanks {

bool isBlank(char32_t c) {
  return c == U'\t' || c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool beginsWithBlank(std::string_view text) {
  // Empty text gives no units, hence the check before front().
  const std::u16string units = platform::toUtf16(platform::utf16Prefix(text, 1));
  return !units.empty() && isBlank(units.front());
}

std::string trimmed(std::string_view text) {
  // Every blank is one UTF-16 unit, so the ends can be read unit by unit.
  const std::u16string units = platform::toUtf16(text);
  std::size_t begin = 0;
  std::size_t end = units.size();
  while (begin < end && isBlank(units[begin])) ++begin;
  while (end > begin && isBlank(units[end - 1])) --end;
  // With nothing to strip, the original bytes go back without a second conversion. Text made only
  // of blanks ends with begin equal to end and gives an empty string.
  if (begin == 0 && end == units.size()) return std::string(text);
  return platform::fromUtf16(std::u16string_view(units).substr(begin, end - begin));
}

}  // namespace MZGoodsBlanks
