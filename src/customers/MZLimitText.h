#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The numbers of the tag and point-rule forms, read from their texts the way the forms always
// read them (the leading number; none reads as 0), but exactly: an amount is decimal text from
// end to end and never passes through a binary floating-point number, so 999999.99 stays itself.
namespace MZLimitText {

// The leading decimal number of the text (leading blanks, an optional sign, digits, a point and
// digits) with exactly two fraction digits, rounded half away from zero: "12.5" gives "12.50",
// "0.125" gives "0.13", "abc" gives "0.00". Zero never carries a sign.
std::string twoDecimalText(std::string_view text);
// Whether that two-digit amount is above zero.
bool isPositiveAmount(std::string_view text);
// The leading decimal integer of the text (leading blanks, an optional sign, digits), clamped to
// the signed 32-bit range; 0 without one. "2.5" gives 2.
std::int32_t leadingInt(std::string_view text);

}  // namespace MZLimitText
