/*
 * Pins down how colour texts are parsed, how a readable text colour is picked, and which pixels
 * the drawn images hold, from one-colour images and letter avatars to tinted shapes. Most tests
 * compare a table of inputs with exact colours or sample single pixels. Drawing depends on the
 * process-wide screen scale, so tests that check scaled sizes set it before they draw. The
 * placeholder test swaps the process-wide bundle for a folder of its own and puts the old one back
 * at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CALayer+Additions.h"
#include "ui/MZColorManager.h"
#include "ui/UIImage+TintColor.h"

using namespace platform;

TEST(MZColorManagerTest, ColourTextsAreReadAsTheServerWritesThem) {
  struct Case {
    const char* text;
    Color expected;
  };
  // A text must be seven characters long or it yields white; the six after the first are read as
  // one hexadecimal number. In "#12G456" the reading stops at 0x12, which lands in the lowest byte
  // and so gives blue 18. In "#FF660红" five digits are read, and 0x0FF660 splits into 0F, F6 and
  // 60.
  const std::vector<Case> cases{
      {"#FF6600", Color::rgb255(255, 102, 0)},
      {"#000000", Color::black()},
      {"#FFFFFF", Color::whiteColor()},
      {"#ff6600", Color::rgb255(255, 102, 0)},
      {"FF66000", Color::rgb255(0xF6, 0x60, 0x00)},  // the first character is skipped whatever it is
      {"#12", Color::whiteColor()},
      {"#12345678", Color::whiteColor()},
      {"", Color::whiteColor()},
      {"red", Color::whiteColor()},
      {"#GG0000", Color::black()},               // nothing read
      {"#12G456", Color::rgb255(0, 0, 0x12)},    // reading stops at the first non-digit
      {"红FF6600", Color::rgb255(255, 102, 0)},  // counted in characters, not bytes
      {"#FF660红", Color::rgb255(0x0F, 0xF6, 0x60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Color got = MZColorManager::getColorFromColorString(c.text);
    EXPECT_EQ(got.red8(), c.expected.red8());
    EXPECT_EQ(got.green8(), c.expected.green8());
    EXPECT_EQ(got.blue8(), c.expected.blue8());
    EXPECT_EQ(got.alpha, 1.0);
  }
}

// A chosen colour is kept where it reads; where it is lost, the one of dark grey and white that
// stands out takes its place.
TEST(MZColorManagerTest, ChosenWordsYieldOnlyWhereTheyAreLost) {
  using platform::Color;
  const Color page = Color::rgb255(243, 244, 245), night = Color::rgb255(30, 30, 30), dark = Color::rgb255(51, 51, 51);
  struct Case {
    Color words, ground, drawn;
  };
  // White on the pale page turns dark grey, and dark grey on the night ground turns white. The
  // light blue pair shows that two different but close colours also count as lost, while the red
  // on the page has enough contrast to stay.
  for (const auto& c : {Case{Color::whiteColor(), page, dark}, Case{Color::rgb255(139, 203, 255), Color::rgb255(168, 214, 255), dark},
                        Case{dark, night, Color::whiteColor()}, Case{Color::rgb255(255, 80, 80), page, Color::rgb255(255, 80, 80)},
                        Case{Color::whiteColor(), night, Color::whiteColor()}}) {
    EXPECT_EQ(MZColorManager::legibleOn(c.words, c.ground), c.drawn);
  }
}

TEST(MZColorManagerTest, AOneColourImageIsOnePixelAtScaleOne) {
  const auto image = MZColorManager::imageWithColor(Color::rgb255(255, 80, 80, 0.5));
  ASSERT_EQ(image->pixelWidth(), 1);
  ASSERT_EQ(image->pixelHeight(), 1);
  EXPECT_EQ(image->scale(), 1.0);
  EXPECT_EQ(image->pixel(0, 0).red8(), 255);
  EXPECT_EQ(image->pixel(0, 0).green8(), 80);
  // An alpha of 0.5 is 127.5 of 255 and is expected to round up.
  EXPECT_EQ(image->pixel(0, 0).alpha8(), 128);
}

TEST(MZColorManagerTest, LetterAvatarColoursFollowTheManagerIdModuloEight) {
  struct Case {
    std::int32_t id;
    Color expected;
  };
  // 9 and 1 share the remainder 1, 8 and 0 the remainder 0, and INT32_MAX leaves 7. In C++ the
  // remainder of -3 is -3, not 5, and it must fall back to the colour of 0; INT32_MIN divides
  // evenly.
  const std::vector<Case> cases{
      {9, Color::rgb255(156, 183, 208)},         {1, Color::rgb255(156, 183, 208)},
      {8, Color::rgb255(152, 164, 175)},         {0, Color::rgb255(152, 164, 175)},
      {7, Color::rgb255(199, 171, 202)},         {-3, Color::rgb255(152, 164, 175)},
      {INT32_MIN, Color::rgb255(152, 164, 175)}, {INT32_MAX, Color::rgb255(199, 171, 202)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(MZColorManager::letterAvatarColor(c.id), c.expected);
  }
}

TEST(MZColorManagerTest, TheLetterAvatarDrawsTheInitialInItsBand) {
  // The scale has to be set before drawing, as it turns the 40 points into 80 pixels.
  Screen::main().setScale(2);
  const auto image = MZColorManager::imageWithText("A", {40, 40}, 9);
  ASSERT_EQ(image->pixelWidth(), 80);
  ASSERT_EQ(image->pixelHeight(), 80);
  EXPECT_EQ(image->scale(), 2.0);
  // The corner lies outside the letter and so shows the bare background, which is expected to be
  // opaque.
  EXPECT_EQ(image->pixel(0, 0), MZColorManager::letterAvatarColor(9).withAlpha(1));
  EXPECT_EQ(image->pixel(0, 0).green8(), 183);

  // The band starts at (40 - 18) / 2 - 3 = 8 and is 20 high; white appears only inside it.
  int firstWhite = -1, lastWhite = -1;
  // The first white row is stored once and the last is overwritten on each hit, so together they
  // bound the letter from top to bottom.
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      const Color p = image->pixel(x, y);
      if (p.red8() == 255 && p.green8() == 255 && p.blue8() == 255) {
        if (firstWhite < 0) firstWhite = y;
        lastWhite = y;
      }
    }
  }
  ASSERT_GE(firstWhite, 0);
  // Points become pixels at scale 2, so the band covers rows 16 to 55.
  EXPECT_GE(firstWhite, 8 * 2);
  EXPECT_LT(lastWhite, 28 * 2);
  // Centred: the glyph of a Latin letter at 18 points is 9 wide around x = 20.
  EXPECT_EQ(image->pixel(40, firstWhite), Color::whiteColor());
  // 14 points lies left of the glyph, whose box runs from 15.5 to 24.5.
  EXPECT_NE(image->pixel(2 * 14, firstWhite), Color::whiteColor());
}

TEST(MZColorManagerTest, AnEmptyAvatarSizeGivesAnEmptyImage) {
  EXPECT_TRUE(MZColorManager::imageWithText("A", {0, 40}, 1)->isEmpty());
  EXPECT_TRUE(MZColorManager::imageWithText("A", {-5, -5}, 1)->isEmpty());
}

TEST(MZColorManagerTest, PlaceholderPicturesAreLoadedOnceAndMissingOnesAreReported) {
  // The main bundle is shared by the whole process, so it is kept here for restoring at the end.
  const BundleInfo previous = Bundle::main();
  const auto root = mztest::TestEnvironment::home() / "bundle";
  std::filesystem::create_directories(root / "images");
  BundleInfo info = previous;
  info.resourceRoot = root;
  Bundle::setMain(info);

  {
    mztest::LogCapture log;
    // A missing file gives null and a log line with its name. This miss must not be remembered,
    // because the same picture is expected to load further down once its file exists.
    EXPECT_EQ(MZColorManager::imageForDefaultAvatar(), nullptr);
    EXPECT_TRUE(log.contains("unfile.png"));
  }
  // A damaged file is refused, not shown half-read.
  { std::ofstream(root / "images" / "default_image.png") << "not a png"; }
  EXPECT_EQ(MZColorManager::imageForDefaultImage(), nullptr);

  auto png = ImageCodec::encodePNG(*Image::withColor(Color::rgb255(1, 2, 3), {4, 4}));
  ASSERT_TRUE(png);
  { std::ofstream(root / "images" / "unfile.png", std::ios::binary) << png.value(); }
  const auto avatar = MZColorManager::imageForDefaultAvatar();
  ASSERT_NE(avatar, nullptr);
  // With the file gone, a second read from disk would fail, so getting the same pointer back
  // proves that the picture is held in memory.
  std::filesystem::remove(root / "images" / "unfile.png");
  EXPECT_EQ(MZColorManager::imageForDefaultAvatar(), avatar);  // the same shared picture
  Bundle::setMain(previous);
}

TEST(MZColorManagerTest, TintingKeepsTheShapeAndReplacesTheColour) {
  Screen::main().setScale(1);
  // Pixels 2 and 3 are left unset to stand for the clear part of the shape.
  Image shape(4, 1, 1);
  shape.setPixel(0, 0, Color::black());
  shape.setPixel(1, 0, Color::rgb255(10, 20, 30, 128.0 / 255));
  const auto tinted = tintedImageWithColor(shape, Color::rgb255(255, 80, 80));
  ASSERT_EQ(tinted->pixelWidth(), 4);
  EXPECT_EQ(tinted->pixel(0, 0), Color::rgb255(255, 80, 80));
  EXPECT_EQ(tinted->pixel(1, 0).red8(), 255);
  // The colour comes from the tint but the alpha from the shape, so a half-clear pixel stays half
  // clear.
  EXPECT_EQ(tinted->pixel(1, 0).alpha8(), 128);
  EXPECT_EQ(tinted->pixel(2, 0).alpha8(), 0);

  // A shape with nothing in it must stay empty rather than become a red square.
  EXPECT_TRUE(tintedImageWithColor(Image(3, 3, 1), Color::redColor())->isFullyTransparent());
}

TEST(MZColorManagerTest, TheKeptBorderColourIsReadBackAndColoursTheBorder) {
  Layer layer;
  // A layer that was given no colour answers with an empty optional, not with a default colour.
  EXPECT_FALSE(borderColorFromUIColor(layer).has_value());
  const Color c = Color::rgb255(208, 212, 214);
  setBorderColorFromUIColor(layer, c);
  EXPECT_EQ(borderColorFromUIColor(layer), c);
  EXPECT_EQ(layer.borderColor(), c);

  setBorderColorFromUI(layer, Color::redColor());  // colours without keeping
  EXPECT_EQ(layer.borderColor(), Color::redColor());
  // The kept colour and the drawn one are separate: the border is red by now, yet the kept value
  // is still the earlier one.
  EXPECT_EQ(borderColorFromUIColor(layer), c);
}
