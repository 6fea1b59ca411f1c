#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// A point rule's amount travels as a whole number of yuan in a signed 32-bit field: a text holds
// at most this many digits before its point, so no amount typed is ever cut to fit.
inline constexpr std::size_t kWholeYuanDigits = 9;
// Whether a text typed into a whole-yuan field may stand: digits with at most one point and at
// most kWholeYuanDigits digits before it. A fraction may be typed; `wholeYuan` refuses it.
bool fitsWholeYuan(std::string_view text);
// The whole number of yuan the text says as typed: digits that fit, and after a point only zeros
// ("199", "199.00"); none for anything else ("199.5", "12a", "", ".5", a tenth digit).
std::optional<std::int32_t> wholeYuan(std::string_view text);

}  // namespace MZLimitText
