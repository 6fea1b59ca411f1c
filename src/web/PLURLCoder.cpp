/*
 * Percent-codes URL text through the platform functions and lets decoded bytes out only when they
 * pass a hand-written UTF-8 check.
 */
#include "web/PLURLCoder.h"

#include "platform/foundation/UrlEncoding.h"

bool PLURLCoder::isValidUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      // The lead byte gives the length, the smallest value allowed for that length and the top
      // bits. C3 A9 starts with 3 and ends as 3 * 64 + 41 = 233; C0 80 ends as 0, below 0x80, and
      // is refused.
      length = 2, minimum = 0x80, value = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      length = 3, minimum = 0x800, value = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      length = 4, minimum = 0x10000, value = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its bytes are read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      value = (value << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

std::string PLURLCoder::encodeString(std::string_view text) { return platform::percentEncode(text); }

std::string PLURLCoder::decodeString(std::string_view text) {
  auto decoded = platform::percentDecode(text, false);
  if (!decoded || !isValidUTF8(*decoded)) return {};
  return *decoded;
}
