#include "service/MZTextVerify.h"

#include <unicode/uchar.h>

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool MZTextVerify::haveLetterAndNumberWithPassWord(std::string_view password) {
  // Lower-casing first lets characters that fold to ASCII letters (the Kelvin sign) count as letters.
  auto units = platform::toUtf16(platform::toLowerCase(password));
  bool letter = false;
  bool digit = false;
  for (char16_t c : units) {
    letter = letter || (c >= u'a' && c <= u'z');
    digit = digit || isAsciiDigit(c);
  }
  return letter && digit;
}

bool MZTextVerify::isValidPassword(std::string_view password) {
  auto units = platform::toUtf16(password);
  bool letter = false;
  bool digit = false;
  for (char16_t c : units) {
    // A case-insensitive search also finds what folds onto a letter of the set.
    char16_t folded = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    letter = letter || isAsciiLetter(c) || isAsciiLetter(folded);
    digit = digit || isAsciiDigit(c);
  }
  return letter && digit;
}

bool MZTextVerify::shouldChangeCharactersWithTextField(std::string_view text, platform::Utf16Range range,
                                                       std::string_view replacement, std::int64_t decimal) {
  if (replacement.empty()) return true;
  if (range.location == 0 && replacement == ".") return false;
  if (range.location == 1 && replacement != "." && text.starts_with('0')) return false;
  auto point = text.find('.');
  if (point == std::string_view::npos) return true;
  if (replacement == ".") return false;
  // A fraction already longer than allowed (text set by code) is full as well, not open for more.
  auto fraction = static_cast<std::int64_t>(platform::utf16Length(text.substr(point + 1)));
  return fraction < decimal;
}
