#pragma once

#include <string>
#include <string_view>

// Percent-coding of URL texts for the bridge and its pages.
class PLURLCoder {
 public:
  // Escapes every byte but letters, digits and "-._~" (so also each of !*'();:@&=+$,/?%#[]).
  static std::string encodeString(std::string_view text);
  // Replaces each escape; "+" stays "+". A malformed escape, or escapes that do not spell valid
  // UTF-8, give the empty text.
  static std::string decodeString(std::string_view text);
  // Whether the bytes are UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
  static bool isValidUTF8(std::string_view bytes);
};
