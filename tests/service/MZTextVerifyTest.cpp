#include <gtest/gtest.h>

#include "service/MZTextVerify.h"

namespace {

TEST(MZTextVerify, PasswordNeedsALetterAndADigit) {
  struct Case {
    const char* password;
    bool expected;
  };
  std::vector<Case> cases = {
      {"abc123", true},
      {"ABC123", true},
      {"Abc1", true},
      {"123abc", true},
      {"123456", false},
      {"abcdef", false},
      {"", false},
      {"中文a1", true},
      {"中文12", false},
      {"!@#a$%1", true},
      {"１２３abc", false},  // full-width digits are no ASCII digits
      {"\xE2\x84\xAA"
       "1",
       true},  // the Kelvin sign lower-cases to k
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(MZTextVerify::haveLetterAndNumberWithPassWord(c.password), c.expected);
    EXPECT_EQ(MZTextVerify::isValidPassword(c.password), c.expected);
  }
}

TEST(MZTextVerify, AmountKeystrokeFilter) {
  struct Case {
    const char* text;
    std::size_t location;
    std::size_t length;
    const char* replacement;
    bool allowed;
  };
  std::vector<Case> cases = {
      {"", 0, 0, ".", false},                                // no point in front
      {"", 0, 0, "0", true},       {"0", 1, 0, "5", false},  // no digit after a leading zero
      {"0", 1, 0, "0", false},     {"0", 1, 0, ".", true},       {"5", 1, 0, "5", true},
      {"12", 2, 0, ".", true},     {"12.34", 5, 0, "5", false},  // fraction full
      {"12.34", 0, 0, "9", false},  // full fraction refuses typing in front of the point too
      {"12.34", 2, 0, "9", false}, {"12.34", 5, 0, ".", false},  // one point only
      {"12.34", 4, 1, "", true},                                 // deleting is always allowed
      {"12.34", 0, 5, "", true},   {"12.3", 4, 0, "4", true},    {"12.3", 0, 0, "1", true},
      {"1.", 2, 0, ".", false},    {"12.345", 6, 0, "6", false},  // a fraction longer than allowed is full as well
      {"0.5", 1, 0, "9", false},                                  // location 1 after a leading zero
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.location) + " <- " + c.replacement);
    EXPECT_EQ(MZTextVerify::shouldChangeCharactersWithTextField(c.text, {c.location, c.length}, c.replacement, 2),
              c.allowed);
  }
  EXPECT_TRUE(MZTextVerify::shouldChangeCharactersWithTextField("12.3", {4, 0}, "4", 3));
  EXPECT_FALSE(MZTextVerify::shouldChangeCharactersWithTextField("1.", {2, 0}, "3", 0));

  // A field is read through its text.
  struct Field {
    std::string value;
    const std::string& text() const { return value; }
  };
  EXPECT_FALSE(MZTextVerify::shouldChangeCharactersWithTextField(Field{"0"}, {1, 0}, "5", 2));
  EXPECT_TRUE(MZTextVerify::shouldChangeCharactersWithTextField(Field{"0"}, {1, 0}, ".", 2));
}

}  // namespace
