/*
 * Measures and edits UTF-8 text by UTF-16 positions, decoding it to code points and encoding the
 * kept ones again.
 */
#include "platform/ui/TextInput.h"

#include "platform/graphics/FontMetrics.h"

namespace platform {

std::size_t TextInput::utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  for (char32_t c : FontMetrics::decode(utf8)) n += c > 0xFFFF ? 2 : 1;
  return n;
}

std::string TextInput::replace(std::string_view utf8, TextRange range, std::string_view replacement) {
  const auto chars = FontMetrics::decode(utf8);
  std::string head, tail;
  std::size_t unit = 0;
  const std::size_t end = range.location + range.length;
  for (char32_t c : chars) {
    const std::size_t w = c > 0xFFFF ? 2 : 1;
    // Characters that touch the range go into neither part: with {1, 2} on "a", an emoji and "b",
    // only the emoji is dropped. A range that starts inside a pair drops the whole pair.
    if (unit + w <= range.location) head += FontMetrics::encode(c);
    else if (unit >= end) tail += FontMetrics::encode(c);
    unit += w;
  }
  return head + std::string(replacement) + tail;
}

std::string TextInput::dropLast(std::string_view utf8) {
  auto chars = FontMetrics::decode(utf8);
  if (!chars.empty()) chars.pop_back();
  std::string out;
  for (char32_t c : chars) out += FontMetrics::encode(c);
  return out;
}

}  // namespace platform
