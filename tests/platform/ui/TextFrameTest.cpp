// Text laid out in lines on the fixed metrics (a 16-point font: CJK 16, Latin 8, digit 9, space 4,
// ascent 16, descent 4), with placeholders, caret offsets and the index nearest a point.
#include <gtest/gtest.h>

#include "platform/ui/TextFrame.h"

namespace {

using platform::AttributedText;
using platform::TextFrame;
using platform::TextRun;

// Every expected number below comes from this font's metrics, so a change of size means working
// out the widths, origins and caret offsets again.
const platform::Font kFont = platform::Font::system(16);

// Wraps the text in a single run whose two optional fields stay empty, leaving the kFont handed to
// layout as the only font given.
AttributedText plain(const std::string& text) { return {TextRun{text, std::nullopt, std::nullopt}}; }

TEST(TextFrameTest, LinesBreakAtSpacesBetweenCJKAndInsideOnlyTooLongWords) {
  struct Case {
    const char* name;
    std::string text;
    double width;
    // Lengths count the trailing space or newline that ends a line, so each line starts where the
    // one before it stops: "ab\ncd" gives {0, 3} and then {3, 2}.
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // (location, length)
    // Trailing spaces count here and newlines add nothing, so a width can exceed the box: at 40,
    // "hello" fills the line exactly and its space brings the width to 44.
    std::vector<double> widths;
  };
  const std::vector<Case> cases = {
      {"one line", "ab cd", 100, {{0, 5}}, {36}},
      {"after the space", "hello world", 50, {{0, 6}, {6, 5}}, {44, 40}},
      {"a trailing space hangs", "hello world", 40, {{0, 6}, {6, 5}}, {44, 40}},
      {"between CJK", "一二三四", 40, {{0, 2}, {2, 2}}, {32, 32}},
      {"a word too long alone", "abcdefgh", 30, {{0, 3}, {3, 3}, {6, 2}}, {24, 24, 16}},
      {"a newline ends its line", "ab\ncd", 100, {{0, 3}, {3, 2}}, {16, 16}},
      {"a word moves whole", "ab 一abcd", 50, {{0, 4}, {4, 4}}, {36, 32}},
      {"nothing fits: one character a line", "一二", 0, {{0, 1}, {1, 1}}, {16, 16}},
      {"empty", "", 100, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The height of 1000 is far more than the three lines of the tallest case need, so only the
    // width decides the result.
    const auto frame = TextFrame::layout(plain(c.text), kFont, {c.width, 1000});
    // A wrong line count ends the whole test here, before the loop can index past either list; the
    // remaining cases then don't run.
    ASSERT_EQ(frame.lines().size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(frame.lines()[i].location, c.lines[i].first) << "line " << i;
      EXPECT_EQ(frame.lines()[i].length, c.lines[i].second) << "line " << i;
      EXPECT_EQ(frame.lines()[i].width, c.widths[i]) << "line " << i;
    }
  }
}

TEST(TextFrameTest, LineOriginsStackFromTheTopOfTheBoxWithYUp) {
  // Two 16-wide characters fill the width of 32 exactly, so five characters make lines of two, two
  // and one.
  const auto frame = TextFrame::layout(plain("一二三四五"), kFont, {32, 100});
  ASSERT_EQ(frame.lines().size(), 3u);
  EXPECT_EQ(frame.lines()[0].origin.y, 84);  // 100 - ascent
  EXPECT_EQ(frame.lines()[1].origin.y, 64);  // - descent - ascent
  EXPECT_EQ(frame.lines()[2].origin.y, 44);
  EXPECT_EQ(frame.lines()[2].descent, 4);
  EXPECT_EQ(frame.lines()[0].origin.x, 0);
}

TEST(TextFrameTest, PlaceholdersTakeTheirOwnBoxAndCarryTheirAttributes) {
  TextRun picture{"\u205F", std::nullopt, std::nullopt};
  picture.placeholder = platform::RunPlaceholder{18, 1, 0};
  picture.attributes["imageName"] = "1.png";
  // The same picture appears twice in a row to show that neighbouring placeholders with equal
  // attributes are not merged into one run.
  const AttributedText text = {TextRun{"中", std::nullopt, std::nullopt}, picture, picture, TextRun{"a😀b", std::nullopt, std::nullopt}};
  const auto frame = TextFrame::layout(text, kFont, {200, 100});
  ASSERT_EQ(frame.lines().size(), 1u);
  const auto& line = frame.lines()[0];
  EXPECT_EQ(frame.length(), 7u) << "the emoji takes two UTF-16 units";
  EXPECT_EQ(line.ascent, 16) << "the placeholder's ascent is below the font's";
  ASSERT_EQ(line.runs.size(), 4u) << "each placeholder is a run of its own";
  EXPECT_EQ(line.runs[1].x, 16);
  EXPECT_EQ(line.runs[1].width, 18);
  EXPECT_EQ(line.runs[2].x, 34);
  EXPECT_EQ(line.runs[2].attributes.at("imageName"), "1.png");
  // Locations are in UTF-16 units: 中 and the two pictures take 0 to 2, so "a😀b" starts at 3 and
  // spans 1 + 2 + 1 units.
  EXPECT_EQ(line.runs[3].location, 3u);
  EXPECT_EQ(line.runs[3].length, 4u);
  EXPECT_EQ(line.width, 16 + 18 + 18 + 8 + 16 + 8);
  EXPECT_EQ(frame.caretOffset(line, 4), 60) << "after 中, two pictures and a";
  // Index 6 lies past both units of the emoji, so its full 16 is added to the 60 before it.
  EXPECT_EQ(frame.caretOffset(line, 6), 76);
}

TEST(TextFrameTest, TheNearestCaretPassesACharacterAtItsMiddle) {
  const auto frame = TextFrame::layout(plain("ab一\ncd"), kFont, {200, 100});
  ASSERT_EQ(frame.lines().size(), 2u);
  const auto& first = frame.lines()[0];
  struct Case {
    double x;
    std::size_t index;
  };
  // The middles are at 4, 12 and 24, and a point exactly on one already counts as past it. Far to
  // the right the answer stays 3, before the newline, although the newline belongs to this line.
  for (const auto& c : std::vector<Case>{{-5, 0}, {3.9, 0}, {4, 1}, {12, 2}, {23.9, 2}, {24, 3}, {500, 3}}) {
    EXPECT_EQ(frame.indexNearest(first, c.x), c.index) << "x " << c.x;
  }
  // The second line starts at index 4, after the newline, and x 4 is the middle of "c", which
  // gives 5.
  EXPECT_EQ(frame.indexNearest(frame.lines()[1], 4), 5u) << "indexes count from the text's start";
  EXPECT_EQ(frame.caretOffset(frame.lines()[1], 5), 8);
  EXPECT_EQ(frame.caretOffset(frame.lines()[1], 9), 16) << "clamped to the line";
}

}  // namespace
