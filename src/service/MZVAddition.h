#pragma once

#include <string>
#include <string_view>

// Number test of the points and goods-edit fields, and the joke texts.
struct MZVAddition {
  // The whole text reads as a number: an integer, or an integer part followed by a fraction, with
  // white space around it allowed. "12", "-3", "1.5", ".5" are numbers; "", "abc", "12abc", "1.5.3" not.
  static bool isNumberString(std::string_view text);
  // One of seventeen fixed joke texts, chosen at random.
  static std::string randomAlertString();
};
