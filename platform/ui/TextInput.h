#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A range of text in UTF-16 code units, as text delegates receive it.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// UTF-16 helpers for the text inputs' ranges.
struct TextInput {
  static std::size_t utf16Length(std::string_view utf8);
  // Replaces a UTF-16 range of UTF-8 text; a range beyond the end is clamped to it.
  static std::string replace(std::string_view utf8, TextRange range, std::string_view replacement);
  // Drops the last character (a whole code point).
  static std::string dropLast(std::string_view utf8);
};

}  // namespace platform
