#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CoreTextView.h"

using namespace platform;

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// 200 x 100 points: columns hold 100 points of text, and at 25 points with the default line space
// a column and its gap take 31.25 + 15 = 46.25, so four columns fit across (170 points).
std::shared_ptr<CoreTextView> view(const std::string& text, double wordSpace, Rect frame = Rect(0, 0, 200, 100)) {
  auto v = std::make_shared<CoreTextView>(frame);
  v->setText(text);
  v->setWordSpace(wordSpace);
  return v;
}

}  // namespace

TEST(CoreTextViewTest, DefaultsAndTheValuesThatReadAsThem) {
  auto v = std::make_shared<CoreTextView>(Rect(0, 0, 100, 100));
  EXPECT_EQ(v->lineSpace(), 15);
  EXPECT_EQ(v->wordSpace(), 2);
  EXPECT_EQ(v->baseLine(), CoreTextView::kCenter);
  EXPECT_EQ(v->font().pointSize, 25);
  EXPECT_EQ(v->textColor(), Color::black());
  EXPECT_EQ(v->text(), std::optional<std::string>(""));

  v->setLineSpace(0);
  EXPECT_EQ(v->lineSpace(), 15);
  v->setWordSpace(0);
  EXPECT_EQ(v->wordSpace(), 0) << "an explicit 0 stays";
  v->setWordSpace(5);
  EXPECT_EQ(v->wordSpace(), 5);
  v->setBaseLine(0);
  EXPECT_EQ(v->baseLine(), CoreTextView::kCenter);
  v->setNumberOfLines(3);
  v->setNumberOfLines(-1);
  v->setText("一二三");
  v->getTextWidth();
  EXPECT_EQ(v->numberOfLines(), 1) << "3 stored, one column there";
}

TEST(CoreTextViewTest, ChangesLayOutOnceAndOnlyWhenTheyMatter) {
  auto v = view("春眠不觉晓", 2);
  v->getTextWidth();
  const int after = v->layoutCount();
  v->setText("春眠不觉晓");
  v->setLineSpace(15);
  v->setWordSpace(2);
  v->setBaseLine(CoreTextView::kTop);
  EXPECT_TRUE(v->needsDisplay()) << "a position change redraws";
  v->getTextWidth();
  EXPECT_EQ(v->layoutCount(), after) << "same values and position flags do not lay out again";

  v->setText("处处闻啼鸟");
  v->setText("处处闻啼鸟");
  v->getTextWidth();
  EXPECT_EQ(v->layoutCount(), after + 1);

  // A drawing pass lays out what is pending; a plain redraw does not.
  v->layoutSubviews();
  v->renderImage(1);
  v->renderImage(1);
  EXPECT_EQ(v->layoutCount(), after + 2);

  // Clearing the text leaves no old columns behind.
  v->setText(std::nullopt);
  EXPECT_EQ(v->getTextWidth(), 0);
  EXPECT_EQ(v->realLineCount(), 0);
}

TEST(CoreTextViewTest, ChineseCharactersTakeTheWordSpaceAndOthersOne) {
  auto v = view("Ab文，", 7);
  v->getTextWidth();
  ASSERT_EQ(v->columns().size(), 1u);
  std::vector<double> kerns;
  for (const auto& g : v->columns()[0].glyphs) kerns.push_back(g.kern);
  EXPECT_EQ(kerns, (std::vector<double>{1, 1, 7, 7}));
  // 12.5 + 1 + 12.5 + 1 + 25 + 7 + 25 + 7
  EXPECT_DOUBLE_EQ(v->textHeight(), 91);

  struct Case {
    std::string text;
    std::size_t index;
    bool chinese;
  };
  const std::vector<Case> cases = {
      {"a文", 0, false}, {"a文", 1, true}, {"，", 0, true}, {"é", 0, false},
      {"\xF0\x9F\x98\x80", 0, false}, {"\xF0\x9F\x98\x80", 1, false}, {"a", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.index));
    EXPECT_EQ(CoreTextView::isChinese(c.text, c.index), c.chinese);
  }
  EXPECT_EQ(v->singleWordSize(), (Size{25, 32}));
}

TEST(CoreTextViewTest, ColumnsCountedWidthAndTheLineLimit) {
  struct Case {
    const char* name;
    std::string text;
    double wordSpace;
    std::int64_t limit;
    std::int64_t realLines;
    std::int64_t reads;
    double width;
    double height;
  };
  const std::vector<Case> cases = {
      {"4 columns limited to 2", repeat("山", 16), 0, 2, 4, 2, 2 * 46.25, 100},
      {"a limit above the count reads the count", repeat("山", 16), 0, 6, 4, 4, 4 * 46.25, 100},
      {"no limit", repeat("山", 14), 0, 0, 4, 4, 4 * 46.25, 100},
      // 27 points a character: 3 to a column, 6 columns needed, only 4 fit across.
      {"columns past the width do not count", repeat("山", 16), 2, 0, 4, 4, 4 * 46.25, 81},
      {"a Latin word moves to the next column whole", "ab cdefgh", 0, 0, 2, 2, 2 * 46.25, 6 * 13.5},
      {"a word longer than a column breaks inside", repeat("m", 10), 0, 0, 2, 2, 2 * 46.25, 13.5 * 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = view(c.text, c.wordSpace);
    v->setNumberOfLines(c.limit);
    EXPECT_DOUBLE_EQ(v->getTextWidth(), c.width);
    EXPECT_EQ(v->realLineCount(), c.realLines);
    EXPECT_EQ(v->numberOfLines(), c.reads);
    EXPECT_DOUBLE_EQ(v->textHeight(), c.height);
  }
}

TEST(CoreTextViewTest, PositionFlagsPlaceTheBlock) {
  // Two columns of three characters: TW = 92.5, TH = 75, LS = 15, LA = 25; bounds 200 x 300.
  const double W = 200, H = 300, TW = 92.5, TH = 75, LS = 15, LA = 25;
  struct Case {
    const char* name;
    std::int32_t flags;
    double x;
    double top;  // in view coordinates
  };
  const std::vector<Case> cases = {
      {"centre", CoreTextView::kCenter, (W - TW - LS - LA / 2) / 2, (H - TH) / 2},
      {"centre ignores the rest", CoreTextView::kCenter | CoreTextView::kTop | CoreTextView::kRight,
       (W - TW - LS - LA / 2) / 2, (H - TH) / 2},
      {"top, centred across", CoreTextView::kTop | CoreTextView::kHorizontalCenter, (W - TW - LS - LA) / 2, 0},
      {"no vertical flag sits at the bottom", CoreTextView::kRight, W - TW, H - TH},
      {"left", CoreTextView::kTop | CoreTextView::kLeft, -LA / 2 - LS, 0},
      {"bottom wins over top", CoreTextView::kTop | CoreTextView::kBottom, 0, H - TH},
      {"vertical centre wins over bottom", CoreTextView::kBottom | CoreTextView::kVerticalCenter, 0, (H - TH) / 2},
      {"horizontal centre wins over right and left",
       CoreTextView::kLeft | CoreTextView::kRight | CoreTextView::kHorizontalCenter | CoreTextView::kTop,
       (W - TW - LS - LA) / 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = view(repeat("水", 6), 0, Rect(0, 0, W, H));
    // 300 high holds 12 characters; break them into two columns of three with a newline.
    v->setText("水水水\n水水水");
    v->setBaseLine(c.flags);
    v->getTextWidth();
    const Rect r = v->textRect();
    EXPECT_DOUBLE_EQ(r.x(), c.x);
    EXPECT_DOUBLE_EQ(r.y(), c.top);
    EXPECT_DOUBLE_EQ(r.width(), TW);
    EXPECT_DOUBLE_EQ(r.height(), TH);
    // Drawing coordinates measure from the bottom edge.
    EXPECT_DOUBLE_EQ(v->createPathWithLines().y(), H - c.top - TH);
  }
}

TEST(CoreTextViewTest, ColumnsAreDrawnRightToLeftAndTheLimitHidesTheRest) {
  auto v = view("一二\n三四\n五六", 0, Rect(0, 0, 200, 100));
  v->setTextColor(Color::redColor());
  v->setBaseLine(CoreTextView::kTop | CoreTextView::kRight);
  v->setNumberOfLines(2);
  auto image = v->renderImage(1);
  const Rect r = v->textRect();  // right edge at 200, two columns wide
  ASSERT_DOUBLE_EQ(r.maxX(), 200);
  auto at = [&](double x, double y) { return image->pixel(static_cast<int>(x), static_cast<int>(y)); };
  // First column (一二) at the right, second (三四) one step to the left; 五六 is not drawn.
  EXPECT_EQ(at(200 - 31.25 / 2, 12.5), Color::redColor());
  EXPECT_EQ(at(200 - 31.25 / 2, 37.5), Color::redColor());
  EXPECT_EQ(at(200 - 46.25 - 31.25 / 2, 12.5), Color::redColor());
  EXPECT_NE(at(200 - 2 * 46.25 - 31.25 / 2, 12.5), Color::redColor());
  EXPECT_NE(at(200 - 31.25 / 2, 62.5), Color::redColor()) << "nothing below the two characters";
}

// Pictures people look at draw real glyphs: the installed painter gets every character of the shown
// columns, in its box along the column, in the text's colour; without one the boxes stay.
TEST(CoreTextViewTest, AnInstalledGlyphPainterDrawsEachShownCharacterInItsBox) {
  struct Recorder : GlyphPainter {
    std::vector<std::pair<char32_t, Rect>> painted;
    bool paintGlyph(Canvas&, char32_t c, const Rect& box, const Font&, Color color) override {
      EXPECT_EQ(color, Color::redColor());
      painted.emplace_back(c, box);
      return true;
    }
  };
  auto recorder = std::make_shared<Recorder>();
  Canvas::setGlyphPainter(recorder);
  auto v = view("一二\n三四\n五六", 0, Rect(0, 0, 200, 100));
  v->setTextColor(Color::redColor());
  v->setBaseLine(CoreTextView::kTop | CoreTextView::kRight);
  v->setNumberOfLines(2);
  auto image = v->renderImage(1);
  Canvas::setGlyphPainter(nullptr);
  ASSERT_EQ(recorder->painted.size(), 4u) << "五六 lies beyond the line limit";
  EXPECT_EQ(recorder->painted[0].first, U'一');
  EXPECT_EQ(recorder->painted[0].second, Rect(200 - 31.25, 0, 31.25, 25));
  EXPECT_EQ(recorder->painted[1].second, Rect(200 - 31.25, 25, 31.25, 25));
  EXPECT_EQ(recorder->painted[2].first, U'三');
  EXPECT_EQ(recorder->painted[2].second.maxX(), 200 - 46.25);
  // The painter drew them: no solid box is left where the first character lies.
  EXPECT_NE(image->pixel(static_cast<int>(200 - 31.25 / 2), 12), Color::redColor());
  EXPECT_EQ(v->displayedText(), "一二\n三四\n五六") << "a reader reads the text";
}
