/*
 * Runs MZVAddition::isNumberString over a table of texts, which it must judge by their shape and
 * not by their size: a 23-digit integer still counts.
 */
#include <gtest/gtest.h>

#include "service/MZVAddition.h"

namespace {

TEST(MZVAddition, NumberTexts) {
  struct Case {
    const char* text;
    bool number;
  };
  // Blanks around the number are accepted but blanks inside it are not, and a dot needs a digit
  // after it, so ".5" passes and "1." fails.
  std::vector<Case> cases = {
      {"12", true},
      {"-3", true},
      {"+4", true},
      {"1.5", true},
      {".5", true},
      {"-.5", true},
      {" 7 ", true},
      {"\t7\n", true},
      {"1.5e3", true},
      {"0", true},
      {"99999999999999999999999", true},
      {"", false},
      {"   ", false},
      {"abc", false},
      {"12abc", false},
      {"1.5.3", false},
      {"1.", false},
      {"1e5", false},
      {"-", false},
      {".", false},
      {"0x1A", false},
      {"12 34", false},
      {"12-3", false},
      {"1 .5", false},
      {"１２", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MZVAddition::isNumberString(c.text), c.number);
  }
}

}  // namespace
