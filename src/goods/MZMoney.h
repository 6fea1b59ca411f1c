#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Amounts of money as integer fen (hundredths of a yuan). The models keep the decimal text the
// server sent or the merchant typed; every comparison and normalisation goes through fen, so no
// amount ever passes through a binary floating-point number.
struct MZMoney {
  // The leading decimal number of the text, rounded half up to fen: leading white space is skipped,
  // then an optional sign, digits, a point and digits; whatever follows is ignored. Text without a
  // leading number reads as 0, as the forms have always read amounts.
  static std::int64_t fenFromText(std::string_view text);
  // Fen as yuan with two fraction digits: 1235 gives "12.35", -5 gives "-0.05".
  static std::string textFromFen(std::int64_t fen);
  // The leading decimal integer of the text, clamped to the signed 32-bit range; 0 without one.
  static std::int32_t leadingInt32(std::string_view text);
};
