#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/FreeTypeGlyphs.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// Screen pictures carry real glyphs once a painter is installed; the layout stays the model's.
class GlyphPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto font = FreeTypeGlyphs::installedFont();
    ASSERT_TRUE(font) << "no Chinese font is installed: scripts/setup installs one";
    auto opened = FreeTypeGlyphs::open(*font);
    ASSERT_TRUE(opened) << opened.error();
    glyphs = *opened;
  }
  void TearDown() override { Canvas::setGlyphPainter(nullptr); }

  // One character drawn alone, black on white, in a box of the model's size.
  static Image alone(const std::string& text) {
    const Font font = Font::system(17);
    Image image(Image::pixelsFor(FontMetrics::width(text, font), 2), Image::pixelsFor(FontMetrics::lineHeight(font), 2), 2);
    Canvas canvas(image);
    canvas.fill(Color::whiteColor());
    canvas.drawText(text, Rect(0, 0, FontMetrics::width(text, font), FontMetrics::lineHeight(font)), font, Color::black());
    return image;
  }
  static int ink(const Image& image, int x0, int y0, int w, int h) {
    int dark = 0;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) dark += image.pixel(x, y).red < 0.5 ? 1 : 0;
    }
    return dark;
  }

  std::shared_ptr<FreeTypeGlyphs> glyphs;
};

TEST_F(GlyphPictureTest, CharactersDrawAsTheirOwnShapesWhereTheModelDrewEqualBoxes) {
  // Without a painter two characters of one width are the same solid box.
  EXPECT_EQ(alone("商"), alone("品"));
  Canvas::setGlyphPainter(glyphs);
  const Image shang = alone("商"), pin = alone("品"), a = alone("A");
  EXPECT_NE(shang, pin);
  for (const Image* glyph : {&shang, &pin, &a}) {
    const int dark = ink(*glyph, 0, 0, glyph->pixelWidth(), glyph->pixelHeight());
    EXPECT_GT(dark, 20) << "the glyph leaves ink";
    EXPECT_LT(dark, glyph->pixelWidth() * glyph->pixelHeight() / 2) << "a glyph is no solid box";
  }
}

// A blank the font has, the ideographic space that opens the goods type notes, leaves no ink; a
// character no installed font has still shows its box.
TEST_F(GlyphPictureTest, ABlankOfTheFontLeavesNoInkWhereAMissingCharacterShowsItsBox) {
  Canvas::setGlyphPainter(glyphs);
  const Image blank = alone("\u3000");
  EXPECT_EQ(ink(blank, 0, 0, blank.pixelWidth(), blank.pixelHeight()), 0);
  const Image missing = alone("\U000F0000");  // a private-use character
  EXPECT_GT(ink(missing, 0, 0, missing.pixelWidth(), missing.pixelHeight()), 20);
}

TEST_F(GlyphPictureTest, AGlyphStandsInThePlaceOfItsOwnSizeWhateverSizeWasDrawnBefore) {
  Canvas::setGlyphPainter(glyphs);
  const Image first = alone("商");
  // Another size, drawn in between, loads its glyphs; the first size's glyph comes from the cache.
  Image other(200, 60, 2);
  Canvas canvas(other);
  for (double size : {9.0, 30.0}) canvas.drawText("品A", Rect(0, 0, 100, 30), Font::system(size), Color::black());
  EXPECT_EQ(alone("商"), first);
}

TEST_F(GlyphPictureTest, ALabelOnAScreenShowsTheGlyphsOfItsTextDrawnAloneInsideItsFrame) {
  const std::string text = "商品管理";
  auto screen = std::make_shared<View>(Rect(0, 0, 320, 100));
  screen->setBackgroundColor(Color::whiteColor());
  const Font font = Font::system(17);
  const double lineHeight = FontMetrics::lineHeight(font);
  auto label = std::make_shared<Label>(Rect(40, 30, 200, lineHeight));
  label->setText(text);
  label->setFont(Font::system(17));
  screen->addSubview(label);
  const Rect before = label->frame();
  const auto boxes = screen->renderImage(2);

  Canvas::setGlyphPainter(glyphs);
  const auto picture = screen->renderImage(2);
  EXPECT_EQ(label->frame(), before) << "glyphs change no layout";
  EXPECT_NE(*picture, *boxes);
  // All ink lies within the label's frame.
  EXPECT_EQ(ink(*picture, 0, 0, 640, 200), ink(*picture, 80, 60, 400, Image::pixelsFor(lineHeight, 2)));

  // Each character's pixels on the screen are those of the character drawn alone, at the place the
  // model gives it: from the label's left edge, one after the other.
  const double top = 30;
  double x = 40;
  for (char32_t c : FontMetrics::decode(text)) {
    std::string one = FontMetrics::encode(c);
    const Image single = alone(one);
    const int px = Image::pixelsFor(x, 2), py = Image::pixelsFor(top, 2);
    auto onScreen = picture->cropped(px, py, single.pixelWidth(), single.pixelHeight());
    ASSERT_TRUE(onScreen);
    onScreen->setScale(2);
    EXPECT_EQ(*onScreen, single) << one;
    x += FontMetrics::advance(c, font);
  }
}

}  // namespace

// Each character's ink fits the advance the model gives it, so a glyph never reaches into its
// neighbour's place: a rate's "%" beside its digit, the ellipsis that ends a cut text.
TEST_F(GlyphPictureTest, EveryGlyphsInkFitsTheAdvanceTheModelGivesIt) {
  const int pixels = 34;  // 17 points at the pictures' scale
  const Font font = Font::system(17);
  for (const char32_t c : std::u32string(U"0123456789%@&#※$*+<=>?/\\^_~×÷–—…-.,:;()[]!'‘’“”中营￥abc")) {
    SCOPED_TRACE(FontMetrics::encode(c));
    const auto* glyph = glyphs->glyph(c, pixels, false);
    ASSERT_TRUE(glyph);
    EXPECT_LE(glyph->width, FontMetrics::advance(c, font) * 2 + 1) << "one pixel of rounding aside";
  }
}

// A character is drawn inside the place the model measured for it, even where the font's own
// advance is wider: the Chinese font's curly quotes are full-width, the model's are narrow, and a
// quote drawn by the font's advance lay over the character after it.
TEST_F(GlyphPictureTest, CurlyQuotesDrawInsideTheirMeasuredPlace) {
  Canvas::setGlyphPainter(glyphs);
  const Font font = Font::system(17);
  for (const std::string quote : {"\u201C", "\u201D", "\u2018", "\u2019"}) {
    SCOPED_TRACE(quote);
    const double w = FontMetrics::width(quote, font), h = FontMetrics::lineHeight(font);
    // The character's place in the middle of three, with room on both sides for ink that strays.
    Image image(Image::pixelsFor(3 * w, 2), Image::pixelsFor(h, 2), 2);
    Canvas canvas(image);
    canvas.fill(Color::whiteColor());
    canvas.drawText(quote, Rect(w, 0, w, h), font, Color::black());
    const int place = static_cast<int>(std::lround(w * 2)), all = ink(image, 0, 0, image.pixelWidth(), image.pixelHeight());
    EXPECT_GT(all, 0);
    EXPECT_EQ(ink(image, place, 0, place, image.pixelHeight()), all) << "no ink outside the character's place";
  }
}

// What the Chinese font lacks (emoji, symbols) comes from the fallback font, drawn in the text's
// colour, instead of a solid box.
TEST_F(GlyphPictureTest, EmojiAndSymbolsTheChineseFontLacksDrawFromTheFallback) {
  for (const std::string text : {"\xF0\x9F\x98\x80", "\xF0\x9F\x91\x8D", "\xE2\x9D\xA4"}) {  // 😀 👍 ❤
    SCOPED_TRACE(text);
    Canvas::setGlyphPainter(nullptr);
    const Image box = alone(text);
    Canvas::setGlyphPainter(glyphs);
    const Image drawn = alone(text);
    EXPECT_NE(drawn, box) << "a glyph, not the solid box: scripts/setup installs the fallback font";
    EXPECT_GT(ink(drawn, 0, 0, drawn.pixelWidth(), drawn.pixelHeight()), 20) << "the glyph leaves ink";
  }
}
