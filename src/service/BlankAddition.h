#pragma once

#include <string_view>

// Blank test of the edit forms' empty-field checks.
struct BlankAddition {
  // Empty, or only spaces and tabs (any Unicode space separator); a line break is not blank.
  static bool isBlankString(std::string_view text);
};
