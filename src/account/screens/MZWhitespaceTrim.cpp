/*
 * Trims spaces and tabs from both ends by moving two indexes inwards over the UTF-16 form of the
 * text; text made only of whitespace comes out empty.
 */
#include "account/screens/MZWhitespaceTrim.h"

#include "platform/foundation/Utf16.h"

namespace {

bool isWhitespace(char16_t c) {
  return c == u'\t' || c == u' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trimmedOfWhitespace(std::string_view text) {
  const std::u16string units = platform::toUtf16(text);
  std::size_t begin = 0;
  std::size_t end = units.size();
  while (begin < end && isWhitespace(units[begin])) ++begin;
  while (end > begin && isWhitespace(units[end - 1])) --end;
  // With nothing to trim, the original bytes are returned without converting back.
  if (begin == 0 && end == units.size()) return std::string(text);
  return platform::fromUtf16(std::u16string_view(units).substr(begin, end - begin));
}
