/*
 * Reads amounts and whole numbers from text digit by digit, so no float can blur a cent. The
 * lenient readers skip leading blanks, take a sign and stop at the first character that does not
 * fit; the strict whole-yuan pair refuses such text instead.
 */
#include "customers/MZLimitText.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace MZLimitText {
namespace {

// The cast matters: passing a negative char to std::isdigit is undefined behaviour, and non-ASCII
// bytes can be negative.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::size_t skipBlanks(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// Adds one to a text of decimal digits.
void increment(std::string& digits) {
  // Carries from the last digit: "199" becomes "200", and "99" runs out of digits and gets a new
  // leading 1, "100".
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string twoDecimalText(std::string_view text) {
  std::size_t at = skipBlanks(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::string whole;
  while (at < text.size() && isDigit(text[at])) whole += text[at++];
  std::string fraction;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) fraction += text[at++];
  }
  if (whole.empty() && fraction.empty()) return "0.00";
  // Must be read before the resize below cuts the third digit. The sign is kept apart, so halves
  // round away from zero: "-1.005" gives "-1.01".
  const bool roundUp = fraction.size() > 2 && fraction[2] >= '5';
  fraction.resize(2, '0');
  // Whole and cents as one digit text, so rounding carries across the point.
  std::string digits = whole + fraction;
  // "9.999" is "999" at this point and becomes "1000", which reads "10.00".
  if (roundUp) increment(digits);
  const auto first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? std::string() : digits.substr(first);
  // Keeps at least one digit before the point: "0.05" is down to "5" here and is padded to "005".
  if (digits.size() < 3) digits.insert(digits.begin(), 3 - digits.size(), '0');
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero) ? "-" : "";
  out += digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
  return out;
}

bool isPositiveAmount(std::string_view text) {
  const auto amount = twoDecimalText(text);
  return amount[0] != '-' && amount != "0.00";
}

std::int32_t leadingInt(std::string_view text) {
  std::size_t at = skipBlanks(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  // One above the largest int32, because the smallest one, -2147483648, has that magnitude.
  constexpr std::int64_t kMost = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  while (at < text.size() && isDigit(text[at])) {
    value = value * 10 + (text[at++] - '0');
    // Capping at each digit keeps the next multiplication within 64 bits, however long the text
    // is.
    if (value > kMost) value = kMost;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

bool fitsWholeYuan(std::string_view text) {
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Signs, blanks and a second point fail the digit tests. Empty text passes here, though
  // wholeYuan refuses it.
  return whole.size() <= kWholeYuanDigits && std::all_of(whole.begin(), whole.end(), isDigit) &&
         std::all_of(fraction.begin(), fraction.end(), isDigit);
}

std::optional<std::int32_t> wholeYuan(std::string_view text) {
  if (!fitsWholeYuan(text)) return std::nullopt;
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  if (whole.empty()) return std::nullopt;
  // Zeros after the point are accepted: "12.00" gives 12, while "12.50" gives nothing.
  if (point != std::string_view::npos && text.find_first_not_of('0', point + 1) != std::string_view::npos) return std::nullopt;
  // Nine digits at most: the value fits whatever they are.
  return leadingInt(whole);
}

}  // namespace MZLimitText
