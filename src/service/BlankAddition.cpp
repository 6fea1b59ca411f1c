/*
 * Tests text as UTF-16 units, stopping at the first that is neither tab nor space separator.
 */
#include "service/BlankAddition.h"

#include <unicode/uchar.h>

#include "platform/foundation/Utf16.h"

bool BlankAddition::isBlankString(std::string_view text) {
  if (text.empty()) return true;
  auto units = platform::toUtf16(text);
  for (char16_t c : units) {
    if (c != u'\t' && u_charType(c) != U_SPACE_SEPARATOR) return false;
  }
  return true;
}
