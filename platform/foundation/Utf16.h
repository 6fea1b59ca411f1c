#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A range of UTF-16 code units, the unit in which text fields report edits and texts are measured.
struct Utf16Range {
  std::size_t location = 0;
  std::size_t length = 0;
};

// Texts are kept as UTF-8; these measure and cut them in UTF-16 units, the unit of text-field
// edits and of the length limits the screens and the server count in.
// Malformed UTF-8 reads as U+FFFD, one unit per bad sequence, so nothing here throws or overruns.
std::size_t utf16Length(std::string_view utf8);
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// The units [location, location + length), clamped to the text. A cut never splits a surrogate
// pair: it keeps the whole characters inside the range, so it is never longer than asked and never
// holds half a character.
std::string utf16Substring(std::string_view utf8, std::size_t location, std::size_t length);
std::string utf16Prefix(std::string_view utf8, std::size_t units);
// The text with `range` (clamped, widened to the whole characters it touches) replaced.
std::string utf16Replace(std::string_view utf8, Utf16Range range, std::string_view replacement);

// Locale-independent (root) lower case of the whole text.
std::string toLowerCase(std::string_view utf8);

}  // namespace platform
