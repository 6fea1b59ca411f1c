#include <gtest/gtest.h>

#include "platform/foundation/Utf16.h"

namespace {

// "a", a Han character (one unit), an emoji outside the basic plane (two units), "b".
const std::string kMixed =
    "a中\xF0\x9F\x98\x80"
    "b";

TEST(Utf16, CountsUnitsNotBytesOrCodePoints) {
  struct Case {
    std::string text;
    std::size_t units;
  };
  std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"中文", 2},
      {kMixed, 5},
      {"\xF0\x9F\x98\x80", 2},
      // Malformed bytes count as one replacement character each sequence, never overrun.
      {"a\xFF"
       "b",
       3},
      {"\xE4\xB8", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::utf16Length(c.text), c.units);
  }
}

TEST(Utf16, CutsByUnitsWithoutSplittingAPair) {
  struct Case {
    std::size_t location, length;
    std::string expected;
  };
  std::vector<Case> cases = {
      {0, 2, "a中"},
      {1, 1, "中"},
      {0, 3, "a中"},  // the end would fall inside the emoji: it moves before it
      {0, 4, "a中\xF0\x9F\x98\x80"},
      {3, 2, "b"},  // the start inside the emoji moves past it
      {4, 100, "b"},
      {9, 2, ""},
      {2, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.location) + "+" + std::to_string(c.length));
    EXPECT_EQ(platform::utf16Substring(kMixed, c.location, c.length), c.expected);
  }
  EXPECT_EQ(platform::utf16Prefix("你好世界", 2), "你好");
}

TEST(Utf16, EveryCutIsWholeCharactersWithinTheRange) {
  const std::string text =
      "\xF0\x9F\x98\x80"
      "x中\xF0\x9F\x91\x8D\xF0\x9F\x91\x8D"
      "y";
  const auto units = platform::utf16Length(text);
  for (std::size_t location = 0; location <= units + 1; ++location) {
    for (std::size_t length = 0; length <= units + 1; ++length) {
      SCOPED_TRACE(std::to_string(location) + "+" + std::to_string(length));
      auto cut = platform::utf16Substring(text, location, length);
      auto cutUnits = platform::toUtf16(cut);
      EXPECT_LE(cutUnits.size(), length);
      // Round-tripping is lossless only when no lone surrogate was produced.
      EXPECT_EQ(platform::toUtf16(platform::fromUtf16(cutUnits)), cutUnits);
      EXPECT_EQ(cut.find("\xEF\xBF\xBD"), std::string::npos);
      EXPECT_NE(text.find(cut), std::string::npos);
    }
  }
}

TEST(Utf16, ReplacesARangeOfUnits) {
  EXPECT_EQ(platform::utf16Replace("12.3", {4, 0}, "4"), "12.34");
  EXPECT_EQ(platform::utf16Replace(kMixed, {1, 1}, "文"),
            "a文\xF0\x9F\x98\x80"
            "b");
  EXPECT_EQ(platform::utf16Replace(kMixed, {2, 2}, ""), "a中b");
  EXPECT_EQ(platform::utf16Replace("abc", {10, 5}, "d"), "abcd");
  // Touching half of the emoji replaces all of it.
  EXPECT_EQ(platform::utf16Replace(kMixed, {3, 1}, ""), "a中b");
  EXPECT_EQ(platform::utf16Replace(kMixed, {1, 2}, "x"), "axb");
}

TEST(Utf16, ConvertsAndLowerCases) {
  EXPECT_EQ(platform::fromUtf16(platform::toUtf16(kMixed)), kMixed);
  EXPECT_EQ(platform::toLowerCase("AbC中Ä"), "abc中ä");
  // The Kelvin sign lower-cases to an ASCII letter.
  EXPECT_EQ(platform::toLowerCase("\xE2\x84\xAA"), "k");
}

}  // namespace
