#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

#include "platform/foundation/Utf16.h"

// Text rules of the forms: password strength and the keystroke filter of amount fields.
class MZTextVerify {
 public:
  MZTextVerify() = delete;

  // At least one ASCII letter (either case) and one ASCII digit; any other character is allowed.
  static bool haveLetterAndNumberWithPassWord(std::string_view password);
  // The same rule by searching for the two character sets.
  static bool isValidPassword(std::string_view password);
  // Whether replacing `range` (UTF-16 units) of the field's current text by `replacement` may go
  // ahead in a field that takes an amount with `decimal` fraction digits.
  static bool shouldChangeCharactersWithTextField(std::string_view text, platform::Utf16Range range,
                                                  std::string_view replacement, std::int64_t decimal);
  // The same, reading the text of a field (anything with text()).
  template <class Field>
  requires requires(const Field& f) {
    { f.text() } -> std::convertible_to<std::string_view>;
  }
  static bool shouldChangeCharactersWithTextField(const Field& textField, platform::Utf16Range range,
                                                  std::string_view replacement, std::int64_t decimal) {
    return shouldChangeCharactersWithTextField(std::string_view(textField.text()), range, replacement, decimal);
  }
};
