#pragma once

#include <string>
#include <string_view>

// Blanks as the goods form trims them: tab and every Unicode space separator (U+0020, U+00A0,
// U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000). Line ends are not blanks. A title pasted with
// an ideographic or no-break space must lose it as surely as an ASCII one.
namespace MZGoodsBlanks {
bool isBlank(char32_t c);
bool beginsWithBlank(std::string_view text);
// The text without blanks at either end.
std::string trimmed(std::string_view text);
}  // namespace MZGoodsBlanks
