/*
 * Follows marked-up text from parsing to tapping: tags become styled segments, styles resolve to
 * fonts and colours, characters are laid out in lines, and a point is matched to a link whose
 * action then runs. Expected positions rest on 12-point characters that are each 12 points wide,
 * so changing the font or the label's width changes the line breaks and the tap points too.
 */
#include <gtest/gtest.h>

#include "platform/graphics/FontMetrics.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MarkupLabel.h"

namespace {

using platform::Color;
using platform::Font;
using platform::MarkupLabel;
using platform::MarkupStyle;
using platform::Point;
using platform::Rect;

// Puts a whole parse result into one string, such as "[a:外][b:内]", so a case compares style, text
// and order at once; no segments give "".
std::string segmentsText(const std::vector<MarkupLabel::Segment>& segments) {
  std::string out;
  for (const auto& s : segments) out += "[" + s.style + ":" + s.text + "]";
  return out;
}

// Text outside tags is "body", and nested text takes the innermost style. An unclosed tag runs to
// the end. A closing tag counts only if it matches the innermost open one: in
// "<a>交错<b>的</a>标签</b>" the "</a>" meets an open b and stays as text. Forms such as "<3", "<b c>"
// and "<>" stay as text too.
TEST(MarkupLabel, MarkupSplitsIntoStyledTextWithoutDroppingACharacter) {
  struct Case {
    const char* markup;
    const char* segments;
  };
  const std::vector<Case> cases = {
      {"纯文字", "[body:纯文字]"},
      {"请阅读<help>查看详情</help>。", "[body:请阅读][help:查看详情][body:。]"},
      {"<a>外<b>内</b>外</a>", "[a:外][b:内][a:外]"},
      {"<link>没有结尾", "[link:没有结尾]"},
      {"多余</link>的结尾", "[body:多余</link>的结尾]"},
      {"<a>交错<b>的</a>标签</b>", "[a:交错][b:的</a>标签]"},
      {"1<3 与 a <b c> 和 <>", "[body:1<3 与 a <b c> 和 <>]"},
      {"<body>正文</body>", "[body:正文]"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(segmentsText(MarkupLabel::parse(c.markup)), c.segments) << c.markup;
}

TEST(MarkupLabel, AStyleTakesTheLookOfTheStyleItIsDrawnAs) {
  auto label = std::make_shared<MarkupLabel>(Rect(0, 0, 200, 40));
  label->setFont(Font::system(17));
  label->setTextColor(Color::black());
  const Color blue = Color::rgb255(45, 145, 238);
  // The values are font, colour, the style it is drawn as, and the tap action. An unset look is
  // sought in the style it is drawn as, then in "body", then in the label. "loop" and "round" name
  // each other, so the search must also end on a cycle.
  label->setStyles({{"body", {Font::named("HelveticaNeue", 12), std::nullopt, std::nullopt, nullptr}},
                    {"help", {std::nullopt, std::nullopt, "link", [](const std::string&) {}}},
                    {"link", {std::nullopt, blue, std::nullopt, nullptr}},
                    {"loop", {std::nullopt, std::nullopt, "round", nullptr}},
                    {"round", {std::nullopt, std::nullopt, "loop", nullptr}}});
  EXPECT_EQ(label->colorFor("help"), blue);
  EXPECT_EQ(label->fontFor("help"), Font::named("HelveticaNeue", 12));  // the link sets no font: the body's
  EXPECT_EQ(label->colorFor("body"), Color::black());                   // the body sets no colour: the label's
  EXPECT_EQ(label->colorFor("loop"), Color::black());
  EXPECT_EQ(label->fontFor("unknown"), Font::named("HelveticaNeue", 12));
  // Tapping depends on the style's own action, not on its look: "help" has one, while "link",
  // whose look it borrows, has none.
  EXPECT_TRUE(label->isTappable("help"));
  EXPECT_FALSE(label->isTappable("link"));
}

TEST(MarkupLabel, TextWrapsWithinTheWidthOnTheFixedMetrics) {
  auto label = std::make_shared<MarkupLabel>(Rect(0, 0, 60, 80));
  const Font font = Font::named("HelveticaNeue", 12);
  label->setStyles({{"body", {font, std::nullopt, std::nullopt, nullptr}}});
  label->setMarkup("一二三四五六七八九十\n十一");
  EXPECT_EQ(label->text(), "一二三四五六七八九十\n十一");
  const double line = platform::FontMetrics::lineHeight(font);
  // Twelve-point characters, five to a 60-point line; the line break starts a third line.
  EXPECT_EQ(label->sizeThatFits({60, 0}), (platform::Size{60, 3 * line}));
  // A width of 0 sets no limit, so only the written line break counts: ten characters of 12 points
  // make 120, on two lines.
  EXPECT_EQ(label->sizeThatFits({0, 0}), (platform::Size{120, 2 * line}));
  const auto glyphs = label->layoutIn(60);
  // Ten characters and two more; the line break gets no glyph of its own. Index 5 therefore starts
  // the second line and index 10 the third.
  ASSERT_EQ(glyphs.size(), 12u);
  EXPECT_EQ(glyphs[5].frame, Rect(0, line, 12, line));
  EXPECT_EQ(glyphs[10].frame, Rect(0, 2 * line, 12, line));
}

TEST(MarkupLabel, ATapOnALinkRunsItsActionAndElsewhereNothing) {
  auto label = std::make_shared<MarkupLabel>(Rect(0, 0, 60, 30));
  std::vector<std::string> tapped;
  // "help" names a "link" style that is absent from this table, and its action works all the same.
  label->setStyles({{"body", {Font::named("HelveticaNeue", 12), std::nullopt, std::nullopt, nullptr}},
                    {"help", {std::nullopt, std::nullopt, "link", [&](const std::string& t) { tapped.push_back(t); }}}});
  label->setMarkup("若您超时<help>查看详情</help>");
  EXPECT_TRUE(label->isUserInteractionEnabled());
  // Two lines of 15 points filling the 30: "若您超时查" then "看详情"; the link spans both.
  EXPECT_FALSE(label->tapAt(Point{5, 5}));
  EXPECT_TRUE(label->tapAt(Point{5, 20}));
  EXPECT_FALSE(label->tapAt(Point{55, 20}));  // past the link's last character
  ASSERT_FALSE(label->gestureRecognizers().empty());
  // Goes through the recogniser instead of calling tapAt. x = 30 falls on the third character,
  // which spans 24 to 36, and the action receives the link's whole text although it is split over
  // two lines.
  EXPECT_TRUE(label->gestureRecognizers().front()->perform(Point{30, 20}));
  EXPECT_EQ(tapped, (std::vector<std::string>{"查看详情", "查看详情"}));
  EXPECT_EQ(label->pageLinks(), std::vector<std::string>{"查看详情"});
  // Follows a link by its index, adding the third entry; index 1 is past the only link and runs
  // nothing.
  EXPECT_TRUE(label->followPageLink(0));
  EXPECT_FALSE(label->followPageLink(1));
  EXPECT_EQ(tapped.size(), 3u);

  // With no style set for "help" there is no action, so its text is no link and the label takes no
  // touches.
  auto plain = std::make_shared<MarkupLabel>(Rect(0, 0, 60, 30));
  plain->setMarkup("没有<help>链接</help>样式");
  EXPECT_FALSE(plain->isUserInteractionEnabled());
  EXPECT_FALSE(plain->tapAt(Point{30, 15}));
  EXPECT_TRUE(plain->pageLinks().empty());
}

}  // namespace
