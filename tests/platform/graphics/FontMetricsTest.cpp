#include <gtest/gtest.h>

#include "platform/graphics/FontMetrics.h"

using platform::Font;
using platform::FontMetrics;

TEST(FontMetricsTest, WidthsFollowTheCharacterClasses) {
  struct Case {
    const char* text;
    double size;
    double width;
  };
  const std::vector<Case> cases = {
      {"abc", 10, 15},            // Latin 1/2
      {"123", 16, 27},            // digits 9/16
      {"中文", 16, 32},           // CJK 1
      {"，。", 16, 32},           // full-width punctuation counts as CJK
      {" ", 16, 4},               // space 1/4
      {",.!", 16, 15},            // ASCII punctuation 5/16
      // Symbols whose glyphs are wider than that: as wide as they are drawn.
      {"8%", 16, 9 + 13},         // the percent sign of a rate
      {"@&#", 16, 3 * 13},
      {"+=<>~*$/?", 16, 9 * 9},   // as wide as a digit
      {"-:(", 16, 15},            // the narrow ones stay
      {"\xE2\x80\xA6", 16, 16},  // the ellipsis of a cut text is full width in the Chinese font
      {"é", 10, 5},               // accented Latin
      {"a1中 ,", 16, 8 + 9 + 16 + 4 + 5},
      {"\xF0\x9F\x98\x80", 10, 10},  // emoji: other, 1
      {"\xFF", 10, 10},           // a broken byte counts as one replacement character
      {"", 17, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(FontMetrics::width(c.text, Font::system(c.size)), c.width);
  }
}

TEST(FontMetricsTest, SizeCountsLinesAndIgnoresTheFontName) {
  EXPECT_DOUBLE_EQ(FontMetrics::lineHeight(Font::system(16)), 20);
  const auto s = FontMetrics::size("a\nbb", Font::named("Helvetica", 10));
  EXPECT_DOUBLE_EQ(s.width, 10);
  EXPECT_DOUBLE_EQ(s.height, 25);
  EXPECT_EQ(FontMetrics::size("", Font::system(10)), (platform::Size{0, 0}));
  EXPECT_DOUBLE_EQ(FontMetrics::width("ab", Font::boldSystem(10)), FontMetrics::width("ab", Font::system(10)));
}

TEST(FontMetricsTest, WrapsAtSpacesBetweenCJKAndInsideOverlongWords) {
  struct Case {
    const char* text;
    double maxWidth;
    int maxLines;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"hello world", 30, 0, {"hello", "world"}},
      {"hello world", 60, 0, {"hello world"}},
      {"中文中文", 25, 0, {"中文", "中文"}},
      {"abcdefgh", 20, 0, {"abcd", "efgh"}},
      {"ab cdefghij", 20, 0, {"ab", "cdef", "ghij"}},
      {"中文中文中文", 30, 1, {"中文\xE2\x80\xA6"}},
      {"中文中文中文", 29, 1, {"中\xE2\x80\xA6"}},
      {"中文中文中文", 22, 1, {"中\xE2\x80\xA6"}},
      {"one\ntwo", 0, 0, {"one", "two"}},
      // Closing punctuation never starts a line: the character before it goes down with it.
      {"你好世界，再见", 40, 0, {"你好世", "界，再见"}},
      {"你好世界。」再见", 40, 0, {"你好世", "界。」再", "见"}},
      {"你好世界!", 40, 0, {"你好世", "界!"}},
      {"abcdefgh,", 40, 0, {"abcdefg", "h,"}},
      {"你好世界再见", 40, 0, {"你好世界", "再见"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto layout = FontMetrics::layout(c.text, Font::system(10), c.maxWidth, c.maxLines);
    EXPECT_EQ(layout.lines, c.lines);
    for (double w : layout.widths) {
      if (c.maxWidth > 0) {
        EXPECT_LE(w, c.maxWidth);
      }
    }
  }
}

TEST(FontMetricsTest, BoundingSizeKeepsTheLinesThatFitTheBox) {
  // 16 pt lines are 20 high: a 28-high box holds one line, however long the text.
  const auto s = FontMetrics::boundingSize("中文中文中文中文", Font::system(16), {40, 28});
  EXPECT_DOUBLE_EQ(s.height, 20);
  EXPECT_LE(s.width, 40);
  const auto unbounded = FontMetrics::boundingSize("中文中文中文中文", Font::system(16), {40, 0});
  EXPECT_DOUBLE_EQ(unbounded.height, 80);
}
