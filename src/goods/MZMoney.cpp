/*
 * Converts between typed or received amounts and integer fen, and reads leading integers, using
 * integer arithmetic throughout. Both parsers skip white space, take an optional sign, then
 * consume digits and clamp instead of overflowing.
 */
#include "goods/MZMoney.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace {

// Fen beyond this are clamped: no amount of a shop comes near it, and it keeps the sums exact.
constexpr std::int64_t kFenLimit = std::numeric_limits<std::int64_t>::max() / 100 - 1;

std::size_t skipSpace(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

}  // namespace

std::int64_t MZMoney::fenFromText(std::string_view text) {
  std::size_t at = skipSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::int64_t yuan = 0;
  bool clamped = false;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    // The test comes before the multiplication, so yuan cannot overflow. Once clamped, further
    // digits are only skipped.
    if (yuan < kFenLimit / 10) {
      yuan = yuan * 10 + (text[at] - '0');
    } else {
      clamped = true;
    }
    ++at;
  }
  // Two digits make the fen and the third decides the rounding; later ones are ignored. "12.345"
  // gives 1234 and then 1235, while "12.3449" stays 1234.
  int fraction[3] = {0, 0, 0};
  if (at < text.size() && text[at] == '.') {
    ++at;
    for (int i = 0; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++i) {
      if (i < 3) fraction[i] = text[at] - '0';
    }
  }
  std::int64_t fen = clamped || yuan > kFenLimit / 100 ? kFenLimit : yuan * 100 + fraction[0] * 10 + fraction[1];
  if (!clamped && fraction[2] >= 5 && fen < kFenLimit) ++fen;
  // The sign is applied after rounding, so "-12.345" gives -1235.
  return negative ? -fen : fen;
}

std::string MZMoney::textFromFen(std::int64_t fen) {
  const bool negative = fen < 0;
  // Adding 1 before negating keeps the lowest 64-bit value in range, as its plain negation would
  // overflow. For -5 this is 4 + 1 = 5.
  const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(fen + 1)) + 1 : static_cast<std::uint64_t>(fen);
  std::string cents = std::to_string(magnitude % 100);
  // Pads 5 to "05", so that 1205 fen reads "12.05" and not "12.5".
  if (cents.size() < 2) cents.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

std::int32_t MZMoney::leadingInt32(std::string_view text) {
  std::size_t at = skipSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::int64_t value = 0;
  constexpr std::int64_t kMaxMagnitude = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    // Clamping after every digit keeps the next multiplication by 10 well inside 64 bits.
    if (value > kMaxMagnitude) value = kMaxMagnitude;
    ++at;
  }
  // The magnitude limit is 2147483648, which fits only as a negative number; a positive value
  // stops at 2147483647.
  if (negative) return value >= kMaxMagnitude ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(-value);
  return value >= kMaxMagnitude ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}
