/*
 * Checks QR codes as pictures: plain, with a framed logo in the middle, and placed on a printable
 * sheet with a line of text. A shared generator builds the modules, scales them and hands the
 * image to a callback, at once for a plain code or after the logo has loaded or failed. A fake
 * loader lets each test decide when and how the logo arrives. Correctness is proved by decoding
 * the picture, by sampling points and by hashing whole sheets. Screen scale, main bundle and the
 * stored logo address are process-wide and set by the tests that need them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "ui/MZQRCodeViewController.h"
#include "tests/support/qr/QrReader.h"

using namespace platform;

namespace {

const std::string kUrl = "https://shop.example.com/v2/showcase/goods?alias=2fmb7qz8x1a";  // 60 characters
const std::string kLogoUrl = "https://img.example.com/logo.png!160x160.jpg";
const Color kLogoColor = Color::rgb255(0, 160, 80);

// Counts the calls and keeps the last image, so a test can tell "not yet called" from "called with
// null". The block captures this object by address, so it must stay alive and in place until the
// callback has run.
struct Handed {
  int calls = 0;
  std::shared_ptr<Image> image;
  MZQRCodeViewController::ImageBlock block() {
    return [this](std::shared_ptr<Image> i) {
      ++calls;
      image = std::move(i);
    };
  }
};

// Every pixel of a plain code is pure black or pure white: nothing smoothed between modules.
bool onlyBlackAndWhite(const Image& image) {
  for (int y = 0; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) {
      // Even one grey pixel fails, which is what smoothing at a module's edge would leave behind.
      const Color c = image.pixel(x, y);
      if (!(c == Color::black() || c == Color::whiteColor())) return false;
    }
  }
  return true;
}

// The picture reads back as exactly this one code.
void expectReads(const Image& image, const std::string& text) {
  EXPECT_EQ(mztest::readQrCodes(image), std::vector<std::string>{text});
}

// The generator is shared between tests, while a fake loader is installed anew for each, so
// requests seen in one test are its own.
struct QRCodeFixture : ::testing::Test {
  std::shared_ptr<MZQRCodeViewController> generator = MZQRCodeViewController::shareInstance();
  std::shared_ptr<mztest::FakeImageLoader> loader = mztest::FakeImageLoader::install();
};

}  // namespace

TEST_F(QRCodeFixture, APlainCodeDecodesBackToItsTextAtEveryWidthWithHardModules) {
  ASSERT_EQ(kUrl.size(), 60u);
  // None of these widths is a multiple of the code's 41 modules; 150 / 41 is about 3.66 pixels.
  // Modules therefore differ slightly in size but must keep hard edges and still be readable.
  for (double width : {150.0, 270.0, 375.0, 750.0}) {
    SCOPED_TRACE(width);
    Handed got;
    generator->createQRCodeImageWithQRCodeImageUrl(kUrl, false, width, 0, got.block());
    ASSERT_EQ(got.calls, 1) << "handed before returning";
    ASSERT_TRUE(got.image);
    EXPECT_EQ(got.image->pixelWidth(), static_cast<int>(width));
    EXPECT_EQ(got.image->pixelHeight(), static_cast<int>(width));
    // At scale 1 a point is a pixel, whatever the screen's scale is.
    EXPECT_EQ(got.image->scale(), 1);
    EXPECT_TRUE(onlyBlackAndWhite(*got.image));
    expectReads(*got.image, kUrl);
  }
}

TEST_F(QRCodeFixture, TheModulesKeepAFourModuleQuietZoneAndTheSameTextGivesTheSameCode) {
  auto modules = MZQRCodeViewController::qrModules(kUrl);
  ASSERT_TRUE(modules.ok());
  const int side = modules->pixelWidth();
  const int q = MZQRCodeViewController::kQuietZoneModules;
  ASSERT_EQ(q, 4);
  // 60 bytes at level M need version 4: 33 modules, plus the quiet zone on both sides.
  EXPECT_EQ(side, 33 + 2 * q);
  // i runs along a side and d inwards from it, so the four checks cover the top, left, bottom and
  // right margins, corners included.
  for (int i = 0; i < side; ++i) {
    for (int d = 0; d < q; ++d) {
      EXPECT_EQ(modules->pixel(i, d), Color::whiteColor());
      EXPECT_EQ(modules->pixel(d, i), Color::whiteColor());
      EXPECT_EQ(modules->pixel(i, side - 1 - d), Color::whiteColor());
      EXPECT_EQ(modules->pixel(side - 1 - d, i), Color::whiteColor());
    }
  }
  // The finder pattern's corner starts right after the quiet zone.
  EXPECT_EQ(modules->pixel(q, q), Color::black());
  // Compares two separate runs pixel by pixel.
  EXPECT_EQ(*MZQRCodeViewController::qrModules(kUrl), *modules);

  // Scaled up, each module is an equal block: 41 modules into 410 points is 10 pixels each.
  auto plain = MZQRCodeViewController::p_covertCIImage2UIImage(*modules, 410);
  ASSERT_TRUE(plain.ok());
  for (int y = 0; y < 410; ++y) {
    for (int x = 0; x < 410; ++x) {
      // Integer division maps a pixel to its module: pixel 45 belongs to module 4.
      ASSERT_EQ(plain->pixel(x, y), modules->pixel(x / 10, y / 10)) << x << "," << y;
    }
  }
}

TEST_F(QRCodeFixture, TextsThatCannotBeEncodedHandOneNullImage) {
  struct Case {
    const char* name;
    std::string text;
    double width;
  };
  // The first two fail while the text is encoded, the last two because of the picture's size. In
  // each case the callback must still run exactly once, with null, and something must be logged; a
  // caller waiting for its image would otherwise hang.
  const std::vector<Case> cases = {
      {"empty text", "", 150},
      {"longer than any code holds", std::string(4000, 'a'), 150},
      {"no width", kUrl, 0},
      {"a width no picture may have", kUrl, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::LogCapture log;
    Handed got;
    generator->createQRCodeImageWithQRCodeImageUrl(c.text, false, c.width, 0, got.block());
    EXPECT_EQ(got.calls, 1);
    EXPECT_FALSE(got.image);
    EXPECT_FALSE(log.lines().empty());
  }
}

TEST_F(QRCodeFixture, WithoutALogoToDrawThePlainCodeIsHandedAtOnce) {
  // A logo address is stored on purpose, so that the flag or the width alone has to keep the logo
  // out.
  MZKeyChainController::sharedInstance()->saveTeamLogo(kLogoUrl);
  struct Case {
    const char* name;
    bool flag;
    double logoWidth;
  };
  // The logo has to be narrower than the code, so 150 on 150 is already refused.
  const std::vector<Case> cases = {
      {"flag off", false, 30}, {"logo width 0", true, 0}, {"logo as wide as the code", true, 150},
      {"logo wider than the code", true, 200},
  };
  auto plain = MZQRCodeViewController::p_drawQRCodeWithString(kUrl, 150);
  ASSERT_TRUE(plain.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handed got;
    generator->createQRCodeImageWithQRCodeImageUrl(kUrl, c.flag, 150, c.logoWidth, got.block());
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(*got.image, *plain);
  }
  // The loader must not even be asked when no logo will be drawn.
  EXPECT_TRUE(loader->requests().empty());

  // Here the flag is on but there is no address, which must also give the plain code at once.
  MZKeyChainController::sharedInstance()->saveTeamLogo(std::nullopt);
  Handed noUrl;
  generator->createQRCodeImageWithQRCodeImageUrl(kUrl, true, noUrl.block());
  ASSERT_EQ(noUrl.calls, 1);
  EXPECT_EQ(*noUrl.image, *plain) << "the one-call form is 150 points";
  EXPECT_TRUE(loader->requests().empty());
}

TEST_F(QRCodeFixture, TheLogoSitsFramedAtTheCentreAndTheCodeStillReads) {
  MZKeyChainController::sharedInstance()->saveTeamLogo(kLogoUrl);
  Handed got;
  generator->createQRCodeImageWithQRCodeImageUrl(kUrl, true, got.block());
  // The callback is held back until the loader answers, so nothing may have been handed yet.
  EXPECT_EQ(got.calls, 0) << "waits for the logo";
  ASSERT_EQ(loader->requests(), std::vector<std::string>{kLogoUrl});
  ASSERT_TRUE(loader->finish(kLogoUrl, Image::withColor(kLogoColor, {80, 80})));
  ASSERT_EQ(got.calls, 1);
  const Image& img = *got.image;
  const double scale = Screen::main().scale();
  // A code with a logo is drawn at the screen's scale, unlike the plain one, whose scale is 1.
  EXPECT_EQ(img.scale(), scale);
  EXPECT_EQ(img.pixelWidth(), static_cast<int>(150 * scale));
  // Takes points and truncates to the pixel that contains them, so the checks hold at different
  // screen scales.
  auto at = [&](double x, double y) { return img.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
  // The 30-point frame spans 60..90; its 2-point white line runs along 59..61.
  EXPECT_EQ(at(75, 75), kLogoColor);
  // 61.5 is just inside the white line and must show the logo, while 59.6 lies on the line itself.
  EXPECT_EQ(at(61.5, 75), kLogoColor);
  EXPECT_EQ(at(59.6, 75), Color::whiteColor());
  EXPECT_EQ(at(60.2, 60.2), Color::whiteColor()) << "rounded inner corner";
  // Away from the logo the picture is the plain code drawn at the screen's scale.
  auto plain = MZQRCodeViewController::p_drawQRCodeWithString(kUrl, 150);
  ASSERT_TRUE(plain.ok());
  // Draws the plain code in the same way onto opaque white, because scaling it up may blend pixels
  // and a direct comparison with the 150-pixel image would not fit.
  Image reference(img.pixelWidth(), img.pixelHeight(), scale, Color::whiteColor());
  Canvas(reference).drawImage(*plain, Rect(0, 0, 150, 150));
  for (int y = 0; y < img.pixelHeight(); ++y) {
    for (int x = 0; x < img.pixelWidth(); ++x) {
      ASSERT_EQ(img.pixel(x, y).alpha8(), 255) << "opaque";
      // Uses the pixel's centre in points. The skipped square from 58 to 92 leaves one point of
      // margin around the line's outer edge, which runs from 59 to 91.
      const double px = (x + 0.5) / scale, py = (y + 0.5) / scale;
      if (px > 58 && px < 92 && py > 58 && py < 92) continue;
      ASSERT_EQ(img.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
    }
  }
  // The logo hides the middle modules, so this shows that the error correction still makes up for
  // them.
  expectReads(img, kUrl);
}

TEST_F(QRCodeFixture, AFailedLogoGivesThePlainCodeAndOverlappingCallsEachGetOneImage) {
  MZKeyChainController::sharedInstance()->saveTeamLogo(kLogoUrl);
  Handed first, second;
  generator->createQRCodeImageWithQRCodeImageUrl(kUrl, true, 150, 30, first.block());
  // Both calls wait for the same address but differ in text and size, so a mixed-up callback would
  // show in the images. One failure has to release both.
  generator->createQRCodeImageWithQRCodeImageUrl("second", true, 200, 40, second.block());
  ASSERT_TRUE(loader->fail(kLogoUrl));
  ASSERT_EQ(first.calls, 1);
  ASSERT_EQ(second.calls, 1);
  EXPECT_EQ(*first.image, *MZQRCodeViewController::p_drawQRCodeWithString(kUrl, 150));
  EXPECT_EQ(*second.image, *MZQRCodeViewController::p_drawQRCodeWithString("second", 200));
}

TEST_F(QRCodeFixture, TheSheetIsTheTemplateSizeWithTheCodeInItsSquareAndTheInfoAboveIt) {
  struct Case {
    const char* name;
    std::string info;
    double fontSize;
  };
  const std::vector<Case> cases = {{"amount", "\xC2\xA5 12.50", 50}, {"shop name", "小明的店", 45}};
  const double scale = Screen::main().scale();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handed got;
    generator->createQRCodePrintWithQRCodeImageUrl(kUrl, false, c.info, 750, got.block());
    ASSERT_EQ(got.calls, 1);
    const Image& sheet = *got.image;
    EXPECT_EQ(sheet.size(), (Size{750, 1051}));
    EXPECT_EQ(sheet.scale(), scale);
    // The 375-point code drawn into 330 points at (210, 365): its corners are quiet-zone white
    // and its finder pattern starts 4 of 41 modules in.
    auto at = [&](double x, double y) { return sheet.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    // Half a point inside opposite corners of the square, which ends at 210 + 330 = 540 and 365 +
    // 330 = 695.
    EXPECT_EQ(at(210.5, 365.5), Color::whiteColor());
    EXPECT_EQ(at(539.5, 694.5), Color::whiteColor());
    // 4.5 of 41 modules is the centre of the first dark module, about 36.2 points in from each
    // edge, which keeps the sample clear of blended borders.
    EXPECT_EQ(at(210 + 330.0 * 4.5 / 41, 365 + 330.0 * 4.5 / 41), Color::black());
    EXPECT_NE(at(209, 365.5), Color::whiteColor()) << "the background lies outside the square";
    // The info text's boxes start a quarter of the font size below its line's top, and the line
    // is centred in the band from 225 to 365.
    const double lineTop = (140 - c.fontSize * 1.25) / 2 + 225;
    // Finds the first row whose centre is at or below the top of the boxes. With size 50 that top
    // is 276.25 points, at scale 2 pixel 552.5, which gives row 552.
    const int firstRow = static_cast<int>(std::ceil((lineTop + c.fontSize * 0.25) * scale - 0.5));
    auto rowHasWhite = [&](int row) {
      for (int x = 0; x < sheet.pixelWidth(); ++x) {
        if (sheet.pixel(x, row) == Color::whiteColor()) return true;
      }
      return false;
    };
    // Checking the row above as well fixes the text to one exact row and shows that the background
    // holds no pure white there.
    EXPECT_FALSE(rowHasWhite(firstRow - 1));
    EXPECT_TRUE(rowHasWhite(firstRow));
    expectReads(sheet, kUrl);
  }
}

TEST_F(QRCodeFixture, ASheetWithTheLogoWaitsForItAndASheetOfNoCodeIsNull) {
  MZKeyChainController::sharedInstance()->saveTeamLogo(kLogoUrl);
  Handed got;
  generator->createQRCodePrintWithQRCodeImageUrl(kUrl, true, "小明的店", 750, got.block());
  EXPECT_EQ(got.calls, 0);
  ASSERT_TRUE(loader->finish(kLogoUrl, Image::withColor(kLogoColor, {80, 80})));
  ASSERT_EQ(got.calls, 1);
  const double scale = Screen::main().scale();
  // The 75-point logo of a 375-point code, drawn at 330 / 375 of its size around the square's centre.
  EXPECT_EQ(got.image->pixel(static_cast<int>(375 * scale), static_cast<int>(530 * scale)), kLogoColor);
  expectReads(*got.image, kUrl);

  Handed none;
  // A code that cannot be made must not lead to a sheet with an empty square; the callback gets
  // null instead.
  generator->createQRCodePrintWithQRCodeImageUrl("", false, "小明的店", 750, none.block());
  EXPECT_EQ(none.calls, 1);
  EXPECT_FALSE(none.image);
}

namespace {

// FNV-1a over the size, the scale and every pixel byte.
std::uint64_t pixelHash(const Image& image) {
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&h](std::uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  // Width and height are hashed too, so that images with equal bytes but different shapes differ.
  // The scale is multiplied by 100 to keep its fraction, as 1.5 becomes 150.
  for (int v : {image.pixelWidth(), image.pixelHeight(), static_cast<int>(image.scale() * 100)}) {
    // Feeds the four bytes lowest first by shifting, so the result does not depend on the
    // machine's byte order.
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<std::uint8_t>(v >> shift));
  }
  for (std::uint8_t byte : image.pixels()) add(byte);
  return h;
}

// A logo with every kind of pixel the blending meets: opaque, half transparent and fully clear.
std::shared_ptr<Image> translucentLogo() {
  auto logo = std::make_shared<Image>(80, 80);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      std::uint8_t* p = logo->pixelBytes(x, y);
      // The colour ramps reach 79 * 3 = 237 and so fit a byte. They go on through the clear
      // columns, where blending that ignored alpha would make them visible.
      p[0] = static_cast<std::uint8_t>(x * 3);
      p[1] = static_cast<std::uint8_t>(y * 3);
      p[2] = 100;
      // Columns 0 to 19 are opaque, 20 to 39 clear, and the rest rise with x + y from 40 * 255 /
      // 158 = 64 to the full 255 at the last corner, where x + y is 158.
      p[3] = static_cast<std::uint8_t>(x < 20 ? 255 : x < 40 ? 0 : (x + y) * 255 / 158);
    }
  }
  return logo;
}

}  // namespace

// The sheet's pixels are fixed: any change to how it is drawn must leave every byte as it was.
TEST_F(QRCodeFixture, TheSheetKeepsEveryPixel) {
  struct Case {
    const char* name;
    double scale;
    double width;
    bool logo;
    std::string info;
    bool artwork;
    std::uint64_t hash;
  };
  // Each row varies scale, width, logo, text or artwork, so a failing row hints at the drawing
  // step that changed. The hashes also cover text and blending, so a wanted change in either needs
  // new values, and the failure message prints the one it got.
  const std::vector<Case> cases = {
      {"scale 1", 1, 750, false, "\xC2\xA5 128.00", true, 0x4bfcffb1479f60b9ull},
      {"scale 2", 2, 750, false, "\xC2\xA5 128.00", true, 0x5e6629e1163d558ull},
      {"scale 2 with logo", 2, 750, true, "小明的店", true, 0x569604be8b9248eaull},
      {"scale 3 with logo", 3, 750, true, "\xC2\xA5 9.90", true, 0x39827b465efff2f4ull},
      {"narrower than the artwork", 2, 375, false, "小明的店", true, 0x1c3235501bd0e051ull},
      {"wider than the artwork: tiles", 1, 1000, true, "\xC2\xA5 128.00", true, 0x822262ffff1b3c27ull},
      {"no artwork", 2, 750, true, "\xC2\xA5 128.00", false, 0x82a09b38fffa16d0ull},
  };
  MZKeyChainController::sharedInstance()->saveTeamLogo(kLogoUrl);
  const auto bundle = Bundle::main();
  // Pointing the resource root here makes the sheet draw without its background picture.
  const auto empty = mztest::TestEnvironment::home() / "no-resources";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scale and the bundle have to be in place before the sheet is requested, as both affect
    // how it is drawn.
    Screen::main().setScale(c.scale);
    auto info = bundle;
    if (!c.artwork) info.resourceRoot = empty;
    Bundle::setMain(info);
    Handed got;
    generator->createQRCodePrintWithQRCodeImageUrl(kUrl, c.logo, c.info, c.width, got.block());
    // With a logo the sheet normally waits for the loader; if it has already been handed over,
    // there is nothing left to finish.
    if (c.logo && got.calls == 0) {
      ASSERT_TRUE(loader->finish(kLogoUrl, translucentLogo()));
    }
    // Put back before the checks below, because a failed ASSERT leaves the test at once and later
    // tests would otherwise run with the changed bundle.
    Bundle::setMain(bundle);
    ASSERT_EQ(got.calls, 1);
    ASSERT_TRUE(got.image);
    EXPECT_EQ(pixelHash(*got.image), c.hash) << std::hex << "0x" << pixelHash(*got.image);
  }
}
